#pragma once
// The welcome window: the program picture, the version, a short text and the three choices. It is the
// main window of the program: closing it ends the program once the configuration's save confirmation
// lets it go on. It hides itself while the chosen window is open.
#include <QWidget>

class QPushButton;

namespace dravik {

class TConfigWindowModel;

class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(TConfigWindowModel& configModel, QWidget* parent = nullptr);

    QPushButton* ConfigureButton() const { return configureButton_; }
    QPushButton* MicroButton() const { return microButton_; }
    QPushButton* PipeButton() const { return pipeButton_; }

signals:
    void ConfigureRequested();
    void MicroRequested();
    void PipeRequested();
    // The window was closed for good: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TConfigWindowModel& configModel_;
    QPushButton* configureButton_ = nullptr;
    QPushButton* microButton_ = nullptr;
    QPushButton* pipeButton_ = nullptr;
    bool centred_ = false;
};

} // namespace dravik
