// No window reaches into another window's controls: renaming a control in one
// layout must not silently break another window. The windows' sources are read
// and every reach-in is named:
// - a control looked up by a name that is not in the window's own layout;
// - a control looked up by name on another object than the window itself;
// - the layout (`ui`) of another object used;
// - a window whose layout is public.
// Values go from window to window through the notifier (base/notifier.h).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace {

QString readText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every object a layout names: the window, its widgets, actions, layouts,
// spacers and button groups (not the properties).
QSet<QString> layoutNames(const QString &ui) {
    static const QRegularExpression named(QStringLiteral(
        R"re(<(?:widget|action|layout|spacer|buttongroup)\b[^>]*\bname="([^"]+)")re"));
    QSet<QString> names;
    for (const auto &m : named.globalMatch(ui))
        names.insert(m.captured(1));
    return names;
}

// A name with "%1" placeholders (filled in by arg()) matches any number there.
bool isOwnName(const QString &name, const QSet<QString> &own) {
    if (!name.contains(u'%'))
        return own.contains(name);
    QString pattern = QRegularExpression::escape(name);
    pattern.replace(QRegularExpression(QStringLiteral(R"re(\\%\d)re")),
                    QStringLiteral(R"re(\d+)re"));
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    for (const QString &n : own)
        if (re.match(n).hasMatch())
            return true;
    return false;
}

// The reach-ins of one window source, "file:line: what".
QStringList reachIns(const QString &file, const QString &code, const QSet<QString> &own) {
    // receiver (optional) -> findChild<...>( [wrapper(] "literal"
    static const QRegularExpression byName(QStringLiteral(
        R"re(((?:[\w\)\]]+)\s*(?:->|\.)\s*)?findChild(?:ren)?<[^>]*>\(\s*(?:(?:QStringLiteral|QLatin1String|QString)\(\s*)?u?"([^"]*)")re"));
    static const QRegularExpression foreignLayout(
        QStringLiteral(R"re(\b(\w+)\s*(?:->|\.)\s*ui\s*\.)re"));
    static const QRegularExpression receiverToken(QStringLiteral(R"re(^([\w\)\]]+))re"));
    QStringList found;
    const QStringList lines = code.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.trimmed().startsWith(QLatin1String("//")))
            continue;
        const QString where = QStringLiteral("%1:%2: ").arg(file).arg(i + 1);
        for (const auto &m : byName.globalMatch(line)) {
            const QString name = m.captured(2);
            const QString receiver = receiverToken.match(m.captured(1)).captured(1);
            if (!receiver.isEmpty() && receiver != QLatin1String("this"))
                found << where + QStringLiteral("looks up \"%1\" on %2, not on this window")
                                     .arg(name, receiver);
            else if (!isOwnName(name, own))
                found << where + QStringLiteral("looks up \"%1\", which is not in this window's "
                                                "layout")
                                     .arg(name);
        }
        for (const auto &m : foreignLayout.globalMatch(line))
            if (m.captured(1) != QLatin1String("this"))
                found << where + QStringLiteral("uses the layout of %1").arg(m.captured(1));
    }
    return found;
}

// A window class whose layout member is public, "file:line: what".
QStringList publicLayouts(const QString &file, const QString &header) {
    static const QRegularExpression access(
        QStringLiteral(R"re(^\s*(public|protected|private)(?:\s+slots|\s+Q_SLOTS)?\s*:)re"));
    static const QRegularExpression classStart(
        QStringLiteral(R"re(^\s*(class|struct)\s+\w+[^;]*$)re"));
    static const QRegularExpression layout(QStringLiteral(R"re(^\s*Ui::\w+\s+ui\s*;)re"));
    QStringList found;
    QString section;
    const QStringList lines = header.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (const auto m = access.match(lines[i]); m.hasMatch())
            section = m.captured(1);
        else if (const auto c = classStart.match(lines[i]); c.hasMatch())
            section = c.captured(1) == QLatin1String("struct") ? "public" : "private";
        else if (layout.match(lines[i]).hasMatch() && section == QLatin1String("public"))
            found << QStringLiteral("%1:%2: the layout is public").arg(file).arg(i + 1);
    }
    return found;
}

QString appDir() {
    return QDir(QStringLiteral(ZARN_TEST_DATA_DIR "/../../app")).canonicalPath();
}

// The names a window source may look up: those of its own layout; for a
// window base without a layout, those that every window built on it has.
QSet<QString> ownNames(const QFileInfo &source) {
    const QDir dir = source.dir();
    const QString stem = source.completeBaseName();
    if (dir.exists(stem + ".ui"))
        return layoutNames(readText(dir.filePath(stem + ".ui")));
    const QString include = QStringLiteral("/windows/%1.h\"").arg(stem); // "area/windows/stem.h"
    std::optional<QSet<QString>> common;
    for (const QFileInfo &h : dir.entryInfoList({QStringLiteral("*.h")})) {
        if (h.completeBaseName() == stem || !readText(h.filePath()).contains(include) ||
            !dir.exists(h.completeBaseName() + ".ui"))
            continue;
        const QSet<QString> names =
            layoutNames(readText(dir.filePath(h.completeBaseName() + ".ui")));
        common = common ? common->intersect(names) : names;
    }
    return common.value_or(QSet<QString>());
}

TEST(WindowReach, PlantedReachInsAreNamed) {
    const QSet<QString> own = {"zarnCalculationForm", "zarnCalcLandUsed", "zarnModPEHPSGen1",
                               "zarnModPEHPSGen2"};
    const struct {
        const char *code;
        int reported;
    } cases[] = {
        // Another window's control, by a name this layout does not have.
        {R"(if (auto *frame = main->findChild<QWidget *>(QStringLiteral("CERESFrame"))))", 1},
        {R"(auto *p = setup->findChild<QLabel *>("ZarnSetupSystemLocation");)", 1},
        {R"(auto *p = findChild<QLabel *>(QLatin1String("ZarnSetupSystemLocation"));)", 1},
        // A name both layouts have, looked up on the other window.
        {R"(calc->findChild<QLineEdit *>(QStringLiteral("zarnCalcLandUsed")))", 1},
        {R"(WindowRegistry::find(w)->findChild<QLineEdit *>(QStringLiteral("zarnCalcLandUsed")))",
         1},
        // Another window's layout.
        {"cm->ui.CERESInCMIrrigationPanel->setText(text);", 1},
        {"form.ui.zarnCalcEnergy->setText(text);", 1},
        // The window's own controls.
        {R"(auto *f = findChild<QLineEdit *>(QStringLiteral("zarnCalcLandUsed"));)", 0},
        {R"(this->findChild<QLineEdit *>(QStringLiteral("zarnCalcLandUsed"));)", 0},
        {R"(m_lists[k] = findChild<QComboBox *>(QStringLiteral("zarnModPEHPSGen%1").arg(k));)", 0},
        {"ui.zarnCalcLandUsed->setText(text); this->ui.zarnCalcEnergy->clear();", 0},
        // A name from the owning window's own table (routes, bindings).
        {"if (auto *button = from->findChild<QAbstractButton *>(name))", 0},
        {R"(// main->findChild<QWidget *>("CERESFrame") was how it was done)", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reachIns("w.cpp", QString::fromUtf8(c.code), own).size(), c.reported) << c.code;

    EXPECT_EQ(publicLayouts("w.h", "class W : public ZarnWindow {\n    Q_OBJECT\npublic:\n"
                                   "    W();\n    Ui::W ui;\n};\n"),
              QStringList{"w.h:5: the layout is public"});
    EXPECT_TRUE(publicLayouts("w.h", "class W : public ZarnWindow {\npublic:\n    W();\n\n"
                                     "private:\n    Ui::W ui;\n};\n")
                    .isEmpty());
    EXPECT_TRUE(
        publicLayouts("w.h", "class W : public ZarnWindow {\n    Ui::W ui;\n};\n").isEmpty());
    EXPECT_EQ(publicLayouts("w.h", "struct W {\n    Ui::W ui;\n};\n").size(), 1);
}

TEST(WindowReach, NoWindowReachesIntoAnother) {
    const QDir app(appDir());
    ASSERT_TRUE(app.exists("base/windows/windowregistry.h")) << app.path().toStdString();
    QStringList found;
    int sources = 0;
    for (const QString &area : app.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir windows(app.filePath(area + "/windows"));
        if (!windows.exists())
            continue;
        for (const QFileInfo &f : windows.entryInfoList({"*.cpp", "*.h"}, QDir::Files)) {
            const QString name = area + "/windows/" + f.fileName();
            const QString text = readText(f.filePath());
            ++sources;
            if (f.suffix() == QLatin1String("h"))
                found << publicLayouts(name, text);
            found << reachIns(name, text, ownNames(f));
        }
    }
    EXPECT_GT(sources, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
