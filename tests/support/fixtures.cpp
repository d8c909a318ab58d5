#include "support/fixtures.h"

#include "base/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarn::test {

QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

int inChild(const std::function<int()> &body, long long fileSizeLimit) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (fileSizeLimit >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        int status = 99;
        try {
            status = body();
        } catch (...) {
            status = 98;
        }
        _exit(status);
    }
    int status = -1;
    if (waitpid(child, &status, 0) != child)
        return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool copyTree(const QString &from, const QString &to) {
    QDir src(from);
    if (!src.exists() || !QDir().mkpath(to))
        return false;
    const auto entries = src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        const QString target = to + "/" + fi.fileName();
        if (fi.isDir()) {
            if (!copyTree(fi.absoluteFilePath(), target))
                return false;
        } else if (!QFile::copy(fi.absoluteFilePath(), target)) {
            return false;
        } else {
            QFile::setPermissions(target, fi.permissions() | QFileDevice::WriteOwner);
        }
    }
    return true;
}

TempBundle::TempBundle() {
    if (!m_dir.isValid() || !copyTree(QStringLiteral(ZARN_BUNDLE_DIR), m_dir.path()))
        throw std::runtime_error("cannot copy the program bundle " ZARN_BUNDLE_DIR);
    // A fresh program directory comes with a fresh memory of window places
    // and last choices, so no test sees what an earlier one left.
    forgetRemembered();
}

QString TempBundle::path() const {
    return m_dir.path() + "/";
}
QString TempBundle::ceresPath() const {
    return path() + "WINCERES/";
}

ScriptedMessages::ScriptedMessages() {
    m_previous = setMessageResponder([this](const MessageRequest &r) {
        m_shown.push_back(r);
        if (m_answers.empty())
            return defaultAnswer(r);
        MsgResult a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

ScriptedMessages::~ScriptedMessages() {
    setMessageResponder(std::move(m_previous));
}

bool ScriptedMessages::sawText(const QString &text) const {
    for (const auto &r : m_shown)
        if (r.text == text)
            return true;
    return false;
}

bool ScriptedMessages::sawTextContaining(const QString &part) const {
    for (const auto &r : m_shown)
        if (r.text.contains(part))
            return true;
    return false;
}

namespace {
// Debian's own Python first: its python3-openpyxl is what setup.sh installs.
QString systemPython() {
    return QFile::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStandardPaths::findExecutable(QStringLiteral("python3"));
}
} // namespace

QJsonObject workbookAsRead(const QString &path) {
    static const char *dump = R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None: continue
            v = c.value
            if isinstance(v, (datetime.datetime, datetime.date)): v = v.isoformat()
            cells[c.coordinate] = [type(c.value).__name__, v, c.number_format]
    charts = [[type(ch).__name__, len(ch.series)] for ch in ws._charts]
    out[ws.title] = {"cells": cells, "charts": charts}
print(json.dumps(out))
)";
    QProcess p;
    p.start(systemPython(), {QStringLiteral("-c"), QString::fromUtf8(dump), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QJsonObject{
            {QStringLiteral("error"),
             QStringLiteral("openpyxl failed: ") + QString::fromUtf8(p.readAllStandardError())}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString pdfAsText(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::optional<QList<QStringList>> pythonCsvRows(const QString &path) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(python, {"-c",
                     "import csv,json,sys\n"
                     "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                     "    print(json.dumps(list(csv.reader(f, strict=True))))",
                     path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QList<QStringList>{
            {"python failed: " + QString::fromUtf8(p.readAllStandardError())}};
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &f : row.toArray())
            fields << f.toString();
        rows << fields;
    }
    return rows;
}

} // namespace zarn::test
