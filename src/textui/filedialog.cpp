/*
 * Builds the file dialog and decides what its name line means when the user accepts it. Moving in
 * the list broadcasts cmFileFocused, which the info pane shows and the name line copies unless it
 * is itself selected. A button, or cmOK from the list, asks to end the modal run; Valid then
 * resolves the name with GetFileName and lists with a new wildcard, enters a directory or lets a
 * file name through. The directory and wildCard members are shared with the child views by
 * reference, and directory ends in a backslash because typed names are appended to it.
 */
#include "textui/filedialog.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/dos.h"
#include "platform/file.h"
#include "textui/history.h"
#include "textui/msgbox.h"

namespace textui {
namespace {

using platform::dos::DirEntry;

constexpr int maxFileNameLength = 79;
constexpr std::string_view illegalNameChars = ";,=+<>|\"[] \\.:";

struct PathParts {
    std::string dir;   // up to and with the last "\" or ":"
    std::string name;  // up to the last "."
    std::string ext;   // from the last "."
};

// Cuts at the last separator, then at the last dot of what follows: "C:\DATA\A.B.DAT" gives
// "C:\DATA\", "A.B" and ".DAT". The three parts joined give back the path, which GetFileName
// relies on.
PathParts SplitPath(std::string_view path) {
    const std::size_t fileStart = path.find_last_of("\\:") + 1;  // npos + 1 == 0
    const std::string_view file = path.substr(fileStart);
    const std::size_t dot = file.rfind('.');
    const std::size_t nameEnd = dot == std::string_view::npos ? file.size() : dot;
    return {std::string(path.substr(0, fileStart)), std::string(file.substr(0, nameEnd)),
            std::string(file.substr(nameEnd))};
}

bool IsWild(std::string_view path) { return path.find_first_of("*?") != std::string_view::npos; }

// A drive prefix is enough, so "C:PROBA" also counts and is not appended to the listed directory.
bool IsAbsolute(std::string_view path) {
    return (!path.empty() && path[0] == '\\') || (path.size() >= 2 && path[1] == ':');
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string WithoutWildChars(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '*' && c != '?') out += c;
    return out;
}

bool HasIllegalChar(std::string_view part) {
    // The unsigned cast keeps letters from 0x80 up from looking like control codes where char is
    // signed.
    for (char c : part)
        if (static_cast<unsigned char>(c) < 0x20 || illegalNameChars.find(c) != std::string_view::npos)
            return true;
    return false;
}

bool ValidFileName(std::string_view path) {
    const PathParts parts = SplitPath(path);
    if (!parts.dir.empty() && !platform::dos::DirectoryExists(parts.dir)) return false;
    // The leading dot is dropped because the dot is itself in the illegal set, which also rejects
    // a second dot, as in "A.B.DAT". An empty extension is kept apart since substr(1) on it would
    // throw.
    const std::string_view extension =
        parts.ext.empty() ? std::string_view() : std::string_view(parts.ext).substr(1);
    return !parts.name.empty() && !HasIllegalChar(parts.name) && !HasIllegalChar(extension);
}

std::string AsDirectory(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

std::string PadRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// "PROBA.DAT    1234      Dec 22, 2026  09:05pm"
std::string FileInfoLine(const DirEntry& entry) {
    using namespace std::chrono;
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const sys_seconds when{seconds{entry.modified}};
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{when - day};
    const int hour = static_cast<int>(time.hours().count());
    char stamp[32];
    // Hours 0 and 12 both print as 12: hour 0 is 12am, 12 is 12pm and 21 is 09pm.
    std::snprintf(stamp, sizeof stamp, "%s %02u, %04d  %02d:%02d%s",
                  months[static_cast<unsigned>(date.month()) - 1], static_cast<unsigned>(date.day()),
                  static_cast<int>(date.year()), hour % 12 == 0 ? 12 : hour % 12,
                  static_cast<int>(time.minutes().count()), hour < 12 ? "am" : "pm");
    const std::string size = entry.directory ? "Directory" : std::to_string(entry.size);
    return PadRight(entry.name, 12) + ' ' + PadRight(size, 9) + ' ' + stamp;
}

// The name line follows the list's focused entry while the user is elsewhere.
class TFileInputLine : public TInputLine {
public:
    // The wildcard is held by reference, so a directory focused after a change of wildcard gets
    // the new one; the string must outlive this view.
    TFileInputLine(const TRect& bounds, const std::string& wildCard)
        : TInputLine(bounds, maxFileNameLength), wildCard_(wildCard) {
        eventMask |= evBroadcast;
    }

    void HandleEvent(TEvent& event) override {
        // Skipped while the line is selected, so that typing is not overwritten. A directory is
        // written with the wildcard, such as "DATA\*.DAT", so that accepting it lists that
        // directory; an empty list leaves the text as it was.
        if (event.what == evBroadcast && event.message.command == cmFileFocused && !GetState(sfSelected)) {
            if (const auto* entry = static_cast<const DirEntry*>(event.message.infoPtr))
                SetText(entry->directory ? entry->name + '\\' + wildCard_ : entry->name);
            return;
        }
        TInputLine::HandleEvent(event);
    }

private:
    const std::string& wildCard_;
};

// Row 0 the listed directory and wildcard, row 1 the focused entry.
class TFileInfoPane : public TView {
public:
    TFileInfoPane(const TRect& bounds, const TFileDialog& dialog, std::string_view noLocks)
        : TView(bounds), dialog_(dialog), noLocks_(noLocks) {
        eventMask |= evBroadcast;
    }

    TPalette GetPalette() const override { return "\x1E"; }

    void Draw() override {
        const std::uint8_t color = MapColor(1);
        for (int row = 0; row < size.y; ++row) {
            TDrawBuffer buffer;
            buffer.MoveChar(0, ' ', color, size.x);
            if (row == 0) {
                buffer.MoveStr(1, platform::dos::FExpand(dialog_.directory + dialog_.wildCard), color);
                // The leading blank parts the note from a path it may cover. In a pane 47 wide, a
                // note of 8 characters takes columns 38 to 45, and the last column stays blank.
                if (!noLocks_.empty() && !platform::LocksWorkIn(dialog_.directory))
                    buffer.MoveStr(std::max(0, size.x - 2 - static_cast<int>(noLocks_.size())), " " + noLocks_, color);
            }
            if (row == 1 && entry_) buffer.MoveStr(1, FileInfoLine(*entry_), color);
            WriteLine(0, row, size.x, 1, buffer);
        }
    }

    void HandleEvent(TEvent& event) override {
        TView::HandleEvent(event);
        if (event.what == evBroadcast && event.message.command == cmFileFocused) {
            // The entry is copied because the pointer leads into the list's own storage, which the
            // next ReadDirectory rebuilds.
            if (const auto* entry = static_cast<const DirEntry*>(event.message.infoPtr))
                entry_ = *entry;
            else
                entry_.reset();
            // This also refreshes row 0 after a change of directory, since each listing sends a
            // focus broadcast, even an empty one.
            DrawView();
        }
    }

private:
    const TFileDialog& dialog_;
    std::string noLocks_;
    std::optional<DirEntry> entry_;
};

}  // namespace

TFileDialog::TFileDialog(std::string_view aWildCard, std::string_view aTitle, std::string_view inputName,
                         std::uint16_t aOptions, std::uint8_t histId, const TFileDialogCaptions& captions)
    : TDialog(TRect(15, 1, 64, 20), aTitle) {
    options |= ofCentered;
    const PathParts wild = SplitPath(aWildCard);
    wildCard = wild.name + wild.ext;
    directory = AsDirectory(platform::dos::FExpand(wild.dir.empty() ? platform::dos::GetCurDir() : wild.dir));

    fileName = Insert(std::make_unique<TFileInputLine>(TRect(3, 3, 31, 4), wildCard));
    fileName->SetText(aWildCard);
    Insert(std::make_unique<TLabel>(TRect(2, 2, 3 + CStrLen(inputName), 3), inputName, fileName));
    Insert(std::make_unique<THistory>(TRect(31, 3, 34, 4), fileName, histId));
    TScrollBar* bar = Insert(std::make_unique<TScrollBar>(TRect(3, 14, 34, 15)));
    fileList = Insert(std::make_unique<TFileList>(TRect(3, 6, 34, 14), bar));
    Insert(std::make_unique<TLabel>(TRect(2, 5, 3 + CStrLen(captions.files), 6), captions.files, fileList));

    struct Button {
        std::uint16_t option;  // 0: always there
        std::string_view caption;
        std::uint16_t command;
    };
    const Button buttons[] = {
        {fdOpenButton, captions.open, cmFileOpen},
        {fdOKButton, captions.ok, cmFileOpen},
        {fdReplaceButton, captions.replace, cmFileReplace},
        {fdClearButton, captions.clear, cmFileClear},
        {0, captions.cancel, cmCancel},
        {fdHelpButton, captions.help, cmHelp},
    };
    TRect place(35, 3, 46, 5);
    std::uint8_t buttonFlags = bfDefault;  // the first button there is the default
    for (const Button& button : buttons) {
        // A button left out takes no row, since place moves only after an insert; with no optional
        // button before it, Cancel becomes the default.
        if (button.option != 0 && !(aOptions & button.option)) continue;
        Insert(std::make_unique<TButton>(place, button.caption, button.command, buttonFlags));
        buttonFlags = bfNormal;
        place.Move(0, 3);
    }
    // The pane must be in place before the first ReadDirectory, or it would miss the broadcast of
    // the first focused entry.
    Insert(std::make_unique<TFileInfoPane>(TRect(1, 16, 48, 18), *this, captions.noLocks));

    // The name line is selected first, so the listing does not overwrite the wildcard.
    fileName->Select();
    ReadDirectory();
}

// With "C:\DATA\" listed by "*.DAT", "PROBA" becomes "C:\DATA\PROBA", has no extension and ends as
// "C:\DATA\PROBA.DAT"; ".TXT" has no name and ends as "C:\DATA\*.TXT", which Valid treats as a
// wildcard. An existing directory is returned before any extension is added.
std::string TFileDialog::GetFileName() const {
    const std::string_view typed = Trim(fileName->data);
    const std::string path =
        platform::dos::FExpand(IsAbsolute(typed) ? std::string(typed) : directory + std::string(typed));
    PathParts parts = SplitPath(path);
    if ((!parts.name.empty() && !parts.ext.empty()) || platform::dos::DirectoryExists(path)) return path;
    const PathParts wild = SplitPath(wildCard);
    if (parts.name.empty()) {
        parts.name = wild.name;
        if (parts.ext.empty()) parts.ext = wild.ext;
    } else {
        // "PROBA" with "*.dat" is PROBA.dat; a wild name keeps the wildcard's extension.
        parts.ext = IsWild(parts.name) ? wild.ext : WithoutWildChars(wild.ext);
    }
    return platform::dos::FExpand(parts.dir + parts.name + parts.ext);
}

std::size_t TFileDialog::DataSize() { return maxFileNameLength + 1; }

void TFileDialog::GetData(void* record) {
    // Cut to 79 bytes so that with the closing NUL it fits the 80 bytes DataSize announces.
    const std::string name = GetFileName().substr(0, maxFileNameLength);
    auto* out = static_cast<char*>(record);
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
}

void TFileDialog::SetData(const void* record) { fileName->SetData(record); }

void TFileDialog::ReadDirectory() { fileList->ReadDirectory(directory, wildCard); }

void TFileDialog::HandleEvent(TEvent& event) {
    TDialog::HandleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
        case cmFileOpen:
        case cmFileReplace:
        case cmFileClear:
            // Ending with the button's own command lets the caller tell open, replace and clear
            // apart.
            EndModal(event.message.command);
            ClearEvent(event);
            break;
        default: break;
    }
}

bool TFileDialog::CheckDirectory(std::string_view dir) {
    if (platform::dos::DirectoryExists(dir)) return true;
    MessageBox("Invalid drive or directory.", mfError | mfOKButton);
    fileName->Select();
    return false;
}

void TFileDialog::ChangeTo(std::string dir) {
    directory = AsDirectory(std::move(dir));
    // The list is selected before reading, the reverse of the constructor: the name line, no
    // longer selected, then takes over the first entry of the new listing.
    fileList->Select();
    ReadDirectory();
}

// Returning false keeps the dialog open, so wildcards and directories are applied here instead of
// ending it. The order of the tests matters: the name of an existing directory could also pass as
// a valid file name.
bool TFileDialog::Valid(std::uint16_t command) {
    if (command == cmValid) return true;
    if (!TDialog::Valid(command)) return false;
    // Only the commands that end the dialog with a name look at it.
    if (command == cmCancel || command == cmFileClear || command == cmReleasedFocus) return true;
    const std::string name = GetFileName();
    if (IsWild(name)) {
        const PathParts parts = SplitPath(name);
        if (CheckDirectory(parts.dir)) {
            // Set only once the directory is known to exist, and before ChangeTo lists with it; a
            // failed check leaves the old listing and wildcard in place.
            wildCard = parts.name + parts.ext;
            ChangeTo(parts.dir);
        }
        return false;
    }
    if (platform::dos::DirectoryExists(name)) {
        ChangeTo(name);
        return false;
    }
    if (ValidFileName(name)) return true;
    MessageBox("Invalid file name.", mfError | mfOKButton);
    return false;
}

}  // namespace textui
