#pragma once
#include <QJsonObject>
// Shared test helpers: a private copy of the built program directory, and a
// scripted message-box responder.
#include "base/messages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace zarn::test {

// A fresh copy of the bundle (databases, catalogues, WINCERES/) in a temporary
// directory, so a test may change files freely. path() ends with "/".
class TempBundle {
public:
    TempBundle();
    QString path() const;      // program directory, with trailing "/"
    QString ceresPath() const; // path() + "WINCERES/"
    QString file(const QString &name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
};

// Records every message box and answers from a queue; when the queue is empty
// the box's default button is the answer. Installed for its lifetime.
class ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();
    void answer(MsgResult result) { m_answers.push_back(result); }
    const std::vector<MessageRequest> &shown() const { return m_shown; }
    bool sawText(const QString &text) const; // some box's text equals text
    bool sawTextContaining(const QString &part) const;
    void clear() { m_shown.clear(); }

private:
    std::deque<MsgResult> m_answers;
    std::vector<MessageRequest> m_shown;
    MessageResponder m_previous;
};

// The bytes of a file, or "<missing>" when it cannot be read.
QByteArray bytesOf(const QString &path);
// Replaces a file's bytes (a test failure when the file cannot be written).
void putBytes(const QString &path, const QByteArray &bytes);

// Runs `body` in a forked child and returns its exit status (`body`'s
// result), or 128 + the signal that ended it. With `fileSizeLimit` >= 0 the
// child may not make a file larger than that many bytes: a write beyond it
// fails with EFBIG (SIGXFSZ is ignored), as on a full disk. For what can fail
// only in another process; the child leaves with _exit, so nothing of the
// parent's state is torn down twice.
int inChild(const std::function<int()> &body, long long fileSizeLimit = -1);

// The rows Python's csv module (strict) reads from a UTF-8 file, to check an
// export as a spreadsheet reader sees it; nothing when Python is absent, and
// one row "python failed: ..." when Python refuses the file.
std::optional<QList<QStringList>> pythonCsvRows(const QString &path);

// An Excel workbook as a spreadsheet reader sees it (Python's openpyxl, from
// Debian's python3-openpyxl): sheet name -> {"cells": {"A1": [type, value,
// number format]}, "charts": [[kind, series]]}. Dates and times read as
// ISO text of type "datetime". On failure: {"error": what the reader said}.
QJsonObject workbookAsRead(const QString &path);

// The text of a PDF file as poppler's pdftotext lays it out ("" and a
// failed expectation when it cannot be read).
QString pdfAsText(const QString &path);

// Copies a directory tree; used to build TempBundle.
bool copyTree(const QString &from, const QString &to);

} // namespace zarn::test
