#pragma once
// The user interface of the desktop program: Qt message boxes, input box, file dialogs, clipboard and
// beep, each modal over the active window.
#include "common/UserInterface.h"

namespace dravik {

class TQtUserInterface : public TUserInterface {
public:
    TMsgResult ShowMessageBox(const std::string& text, const std::string& title, TMsgIcon icon,
                              TMsgButtons buttons) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;
    std::optional<std::string> OpenDialog(const TFileDialog& dialog) override;
    std::optional<std::string> SaveDialog(const TFileDialog& dialog) override;
    std::optional<TFileChoice> SaveDialogWithFilter(const TFileDialog& dialog) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void Beep() override;
};

} // namespace dravik
