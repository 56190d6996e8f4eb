#pragma once
// The standard file dialog: a name line with its history, the file list of a directory,
// buttons chosen by options and an info pane on the focused entry. Accepting a wildcard
// lists with it, a directory is entered, a file ends the dialog with the button's command.
#include <cstdint>
#include <string>
#include <string_view>

#include "textui/dialogs.h"
#include "textui/filelist.h"
#include "textui/inputline.h"

namespace textui {

inline constexpr std::uint16_t cmFileOpen = 800, cmFileReplace = 801, cmFileClear = 802;

// Which buttons the dialog has; Cancel is always there.
inline constexpr std::uint16_t fdOKButton = 0x0001, fdOpenButton = 0x0002, fdReplaceButton = 0x0004,
                               fdClearButton = 0x0008, fdHelpButton = 0x0010;

// The dialog's own captions, for a program that speaks another language.
struct TFileDialogCaptions {
    std::string_view files = "~F~iles";
    std::string_view open = "~O~pen";
    std::string_view ok = "O~K~";
    std::string_view replace = "~R~eplace";
    std::string_view clear = "~C~lear";
    std::string_view cancel = "Cancel";
    std::string_view help = "Help";
    // Shown at the end of the info pane's first line while the listed folder's file system
    // has no file locks (some network and FUSE ones): two programs could then change one
    // file at once. Empty: no note.
    std::string_view noLocks = "";
};

class TFileDialog : public TDialog {
public:
    // `aWildCard` may carry a directory ("C:\DATA\*.DAT"); without one the current
    // directory is listed.
    TFileDialog(std::string_view aWildCard, std::string_view aTitle, std::string_view inputName,
                std::uint16_t aOptions, std::uint8_t histId, const TFileDialogCaptions& captions = {});

    // The full DOS path of the name line, relative to the listed directory, with a
    // missing name or extension taken from the wildcard.
    std::string GetFileName() const;
    // The record is a NUL-terminated name of at most 79 bytes: in, the name line's text;
    // out, GetFileName.
    std::size_t DataSize() override;
    void GetData(void* record) override;
    void SetData(const void* record) override;
    // cmFileOpen, cmFileReplace and cmFileClear end the dialog.
    void HandleEvent(TEvent& event) override;
    // Applies a wildcard or directory (and stays open), or checks the file name.
    bool Valid(std::uint16_t command) override;

    TInputLine* fileName = nullptr;
    TFileList* fileList = nullptr;
    std::string wildCard;   // "*.DAT"
    std::string directory;  // "C:\DRONVIK\TABELA\"

private:
    void ReadDirectory();
    bool CheckDirectory(std::string_view dir);
    void ChangeTo(std::string dir);
};

}  // namespace textui
