#pragma once
// The About box: the program picture, the version and the credits. Every "&About..." command creates
// one, shows it modally and destroys it when it closes.
#include "common/BuildInfo.h"

#include <QDialog>

class QLabel;

namespace dravik {

// ApplicationTitle (common/BuildInfo.h) is also the version label of the welcome window and the About box.

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // Creates the box over parent, shows it modally and destroys it.
    static void Execute(QWidget* parent);

    QLabel* VersionLabel() const { return versionLabel_; }

private:
    QLabel* versionLabel_ = nullptr;
};

} // namespace dravik
