#pragma once
// What the program remembers for its user between sessions beyond the
// database: the place and size of the windows added beside the designed
// ones, their last choices and the last export folder. Kept in one settings
// file of Qt's INI form, $ZARN_CONFIG_DIR/zarn.conf when that is set (tests
// set it to a directory of their own), else $XDG_CONFIG_HOME/zarn/zarn.conf,
// else ~/.config/zarn/zarn.conf. "Restore defaults" forgets all of it.

#include <QRect>
#include <QString>
#include <QVariant>

namespace zarn {

QString settingsFile();

// The value last remembered under `key` ("seasonal/factor1"), or `fallback`.
QVariant remembered(const QString &key, const QVariant &fallback = QVariant());
// Remembers `value` under `key`. A file that cannot be written costs only
// the memory, never the action that remembers.
void remember(const QString &key, const QVariant &value);
// Forgets everything remembered.
void forgetRemembered();

// `suggested` ("/program/season.csv") moved into `folder` when that is a
// folder that exists ("/home/me/exports/season.csv"); else as it was.
QString InFolder(const QString &suggested, const QString &folder);

// Where a window of `size` opens on a screen whose free area (without task
// bars) is `available`: at `saved` when that was remembered, else centred;
// never larger than the area and always wholly inside it.
QRect FittedGeometry(const QRect &saved, const QSize &size, const QRect &available);

} // namespace zarn
