#pragma once
// The check both architecture window tests make: the welcome window's button opens the window in its
// place, and closing the window brings the welcome window back and destroys the architecture window.
#include "common/UserInterface.h"
#include "ui/app/DravikApplication.h"
#include "ui/app/MainForm.h"
#include "ui/widgets/DatapathForm.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace dravik::test {

// The application started in an empty folder; the button of the welcome window must open a window of
// type TForm.
template <typename TForm>
void CheckTheWelcomeWindowOpens(TUserInterface& ui, QPushButton* (TMainForm::*button)() const) {
    QTemporaryDir folder;
    TDravikApplication application(ui);
    application.Start(folder.path().toStdString());
    TMainForm& welcome = application.MainForm();
    QVERIFY((welcome.*button)()->isEnabled());
    QTest::mouseClick((welcome.*button)(), Qt::LeftButton);
    QPointer<TArchitectureForm> window = application.ArchitectureWindow();
    QVERIFY(qobject_cast<TForm*>(window.data()) != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(!welcome.isVisible());
    QVERIFY(window->close());
    QVERIFY(welcome.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull()); // destroyed once closed
}

} // namespace dravik::test
