#pragma once
// The one door through which the core reaches a person: message boxes, the one-line input box, the
// open and save file dialogs and the plain-text clipboard. The desktop program implements it with Qt;
// tests and the headless runner use TScriptedUserInterface.
#include "common/InputRules.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace dravik {

enum class TMsgIcon { Warning, Error, Information, Question };
enum class TMsgButtons { Ok, OkCancel, YesNoCancel };
enum class TMsgResult { Ok, Cancel, Yes, No };

// A file dialog request. Filter uses the "Name (*.ext)|*.ext|Other (*.*)|*.*" form.
struct TFileDialog {
    std::string Title;
    std::string Filter;
    std::string DefaultExt;       // without the dot, e.g. "dcf"
    std::string FileName;         // proposed name (may be empty)
    bool MustExist = false;       // open dialogs
    bool OverwritePrompt = false; // save dialogs

    // The folder the dialog starts in; empty: the dialog's own choice.
    std::string Folder = {};
    // A check box of the save dialog with filters ("&Light theme" and the like), with its first state;
    // none when the caption is empty.
    std::string Option = {};
    bool OptionChecked = false;
};

// A file chosen in a save dialog and the entry of the dialog's Filter it stands for (0 the first): the
// entry selected in the dialog, unless the name's extension belongs to another entry
// (FilterOfFileName).
struct TFileChoice {
    std::string FileName;
    int Filter = 0;
    // The dialog's check box as it was left (its first state when it has none).
    bool Option = false;
};

class TUserInterface {
public:
    virtual ~TUserInterface() = default;
    virtual TMsgResult ShowMessageBox(const std::string& text, const std::string& title, TMsgIcon icon,
                                      TMsgButtons buttons) = 0;
    // One-line input box; nullopt when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                                const std::string& value) = 0;
    // Open and save dialogs; nullopt when cancelled, else the chosen full file name.
    virtual std::optional<std::string> OpenDialog(const TFileDialog& dialog) = 0;
    virtual std::optional<std::string> SaveDialog(const TFileDialog& dialog) = 0;
    // A save dialog whose filter entries choose what is written. Without a dialog of its own an
    // implementation tells the entry from the chosen name's extension.
    virtual std::optional<TFileChoice> SaveDialogWithFilter(const TFileDialog& dialog) {
        std::optional<std::string> name = SaveDialog(dialog);
        if (!name) return std::nullopt;
        return TFileChoice{*name, FilterOfFileName(dialog.Filter, *name, 0), dialog.OptionChecked};
    }
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // An audible signal for refused input.
    virtual void Beep() {}
};

// Scripted answers and a log of every request, for tests and the headless runner. When the queue of
// answers is empty, message boxes answer with their default (OK, or Yes for Yes/No/Cancel), input
// boxes and dialogs are cancelled. A save dialog with filters takes its name from DialogAnswers, the
// selected entry from FilterAnswers (the first entry when that is empty) and the state of its check box
// from OptionAnswers (its first state when that is empty).
class TScriptedUserInterface : public TUserInterface {
public:
    struct TMessage {
        std::string Text, Title;
        TMsgIcon Icon;
        TMsgButtons Buttons;
    };

    std::deque<TMsgResult> MessageAnswers;
    std::deque<std::optional<std::string>> InputAnswers;
    std::deque<std::optional<std::string>> DialogAnswers;
    std::deque<int> FilterAnswers;
    std::deque<bool> OptionAnswers;
    std::vector<TMessage> Messages;
    std::vector<std::string> Inputs;  // prompts of input boxes shown
    std::vector<TFileDialog> Dialogs; // dialogs shown
    std::string Clipboard;
    int Beeps = 0;

    TMsgResult ShowMessageBox(const std::string& text, const std::string& title, TMsgIcon icon,
                              TMsgButtons buttons) override {
        Messages.push_back({text, title, icon, buttons});
        if (!MessageAnswers.empty()) {
            TMsgResult r = MessageAnswers.front();
            MessageAnswers.pop_front();
            return r;
        }
        return buttons == TMsgButtons::YesNoCancel ? TMsgResult::Yes : TMsgResult::Ok;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string& prompt,
                                        const std::string&) override {
        Inputs.push_back(prompt);
        return Pop(InputAnswers);
    }
    std::optional<std::string> OpenDialog(const TFileDialog& dialog) override {
        Dialogs.push_back(dialog);
        return Pop(DialogAnswers);
    }
    std::optional<std::string> SaveDialog(const TFileDialog& dialog) override {
        Dialogs.push_back(dialog);
        return Pop(DialogAnswers);
    }
    std::optional<TFileChoice> SaveDialogWithFilter(const TFileDialog& dialog) override {
        std::optional<std::string> name = SaveDialog(dialog);
        int selected = 0;
        if (!FilterAnswers.empty()) {
            selected = FilterAnswers.front();
            FilterAnswers.pop_front();
        }
        bool option = dialog.OptionChecked;
        if (!OptionAnswers.empty()) {
            option = OptionAnswers.front();
            OptionAnswers.pop_front();
        }
        if (!name) return std::nullopt;
        return TFileChoice{*name, FilterOfFileName(dialog.Filter, *name, selected), option};
    }
    std::string ClipboardText() override { return Clipboard; }
    void SetClipboardText(const std::string& text) override { Clipboard = text; }
    void Beep() override { ++Beeps; }

    // The texts of every message shown so far, in order.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : Messages)
            out.push_back(m.Text);
        return out;
    }

private:
    static std::optional<std::string> Pop(std::deque<std::optional<std::string>>& q) {
        if (q.empty()) return std::nullopt;
        auto r = q.front();
        q.pop_front();
        return r;
    }
};

} // namespace dravik
