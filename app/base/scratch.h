#pragma once
// Scratch folders: private working folders of one running program (the
// seasons of a seasonal analysis run in one), removed when done and, when
// the program was killed before it could remove them, at its next start.
//
// A scratch folder holds a lock for as long as the program that made it
// lives (the system releases it when the program ends in any way), so a
// folder whose lock nobody holds is known to be left over.

#include <QString>

namespace zarn {

class ScratchFolder {
public:
    // Makes "<parent>/zarn-<kind>-XXXXXX" (a new folder, never an entry
    // already there) and takes its lock. isValid() says whether it worked.
    ScratchFolder(const QString &parent, const QString &kind);
    ~ScratchFolder(); // removes the folder with everything in it
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const { return m_lock >= 0; }
    QString path() const { return m_path; }         // without a trailing "/"
    QString errorString() const { return m_error; } // why it is not valid

private:
    QString m_path;
    QString m_error;
    int m_lock = -1;
};

// Removes from `parent` the scratch folders "zarn-<kind>-*" that programs left
// behind: those whose lock no running program holds, and those without a lock
// untouched for a minute (a folder that was being made when its program
// ended). Folders of running programs are left alone. Returns the number
// removed.
int RemoveScratchLeftovers(const QString &parent, const QString &kind);

} // namespace zarn
