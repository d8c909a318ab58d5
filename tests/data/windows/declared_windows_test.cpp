// The reference-data windows declared as table entries (boundwindow.h): every
// entry opens on the bundled data with every control it names, and a name the
// layout does not have is reported, never a crash.
#include "data/windows/boundwindow.h"
#include "data_fixture.h"

#include <QStringList>

using namespace zarn;
using namespace zarn::test;

namespace {

// Collects the program's error output while alive; other output passes on.
class ErrorOutput {
public:
    ErrorOutput() {
        s_lines = &m_lines;
        s_previous = qInstallMessageHandler(collect);
    }
    ~ErrorOutput() {
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtCriticalMsg && s_lines)
            s_lines->append(text);
        else if (s_previous)
            s_previous(type, context, text);
    }
    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QStringList m_lines;
};

const BoundWindowEntry &declared(const char *window) {
    for (const BoundWindowEntry &entry : boundWindows())
        if (qstrcmp(entry.window, window) == 0)
            return entry;
    ADD_FAILURE() << window << " is not declared";
    static const BoundWindowEntry none{};
    return none;
}

class DeclaredWindowTest : public DataWindowTest {};

TEST_F(DeclaredWindowTest, EveryEntryOpensOnTheBundledDataWithEveryControlItNames) {
    ASSERT_GE(boundWindows().size(), 10u);
    for (const BoundWindowEntry &entry : boundWindows()) {
        SCOPED_TRACE(entry.window);
        ErrorOutput errors;
        QWidget *w = open(QString::fromLatin1(entry.window));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(messages->shown().empty()) << messages->shown()[0].text.toStdString();
        EXPECT_TRUE(errors.lines().isEmpty()) << errors.lines().join('\n').toStdString();
        auto *form = qobject_cast<BoundForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->model().isOpen(), entry.table != nullptr);
        if (entry.recordBar) {
            ASSERT_NE(form->recordBar(), nullptr);
            EXPECT_EQ(form->recordBar()->objectName(), entry.recordBar);
        }
        for (const ButtonAction &b : entry.buttons)
            EXPECT_NE(w->findChild<QAbstractButton *>(b.control), nullptr) << b.control;
        w->close();
        flush();
        EXPECT_FALSE(isOpen(QString::fromLatin1(entry.window)));
    }
}

TEST_F(DeclaredWindowTest, AMisnamedButtonOrRecordBarIsReportedAndTheWindowStillWorks) {
    BoundWindowEntry entry = declared("ResLoad");
    entry.recordBar = "ResLoadNoSuchBar";
    entry.buttons.push_back({"ResLoadNoSuchButton", BoundAction::Close});
    WindowRegistry::registerWindow("MisnamedLoad", [entry] { return new BoundWindow(entry); });

    ErrorOutput errors;
    QWidget *w = open("MisnamedLoad");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(errors.lines().size(), 2) << errors.lines().join('\n').toStdString();
    EXPECT_TRUE(errors.lines().join('\n').contains("no record bar named ResLoadNoSuchBar"));
    EXPECT_TRUE(errors.lines().join('\n').contains("no control named ResLoadNoSuchButton"));
    EXPECT_EQ(qobject_cast<BoundForm *>(w)->recordBar(), nullptr);

    // The fields are bound and the named buttons work.
    EXPECT_EQ(text("MisnamedLoad", "ResLoadDescript"), records("Load", {"Description"})[0]);
    type("MisnamedLoad", "ResLoadFuel", "19");
    press("MisnamedLoad", "ResLoadOKButton");
    EXPECT_FALSE(isOpen("MisnamedLoad"));
    EXPECT_EQ(records("Load", {"FuelUse"})[0], "19");
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(DeclaredWindowTest, AMisnamedBoundControlIsReportedAndTheWindowDoesNotOpen) {
    BoundWindowEntry entry = declared("ResLoad");
    entry.fields.push_back({"ResLoadNoSuchField", "Description"});
    WindowRegistry::registerWindow("MisboundLoad", [entry] { return new BoundWindow(entry); });

    const QStringList before = records("Load", {"Description", "FuelUse"});
    open("MisboundLoad");
    EXPECT_FALSE(isOpen("MisboundLoad"));
    EXPECT_TRUE(messages->sawTextContaining("has no control ResLoadNoSuchField"));
    EXPECT_EQ(records("Load", {"Description", "FuelUse"}), before);
}

} // namespace
