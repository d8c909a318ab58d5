#include "support/fixtures.h"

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
