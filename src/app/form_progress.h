#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Ui {
class Form_Progress;
}

namespace velmora {

// The wait window: a modeless dialog centred on its parent (the main
// window) with a text and a progress bar. Callers run their long work on
// the main thread between its calls; each call repaints the window at once
// so that it stays readable while the work blocks the event loop. Work on a
// worker thread may offer "Отмена".
class Form_Progress : public QDialog {
    Q_OBJECT
public:
    explicit Form_Progress(QWidget* parent = nullptr);
    ~Form_Progress() override;

    QLabel* Label_Wait() const;
    QProgressBar* ProgressBar_Out() const;

    // Shows the window with the text (the default text when empty), the
    // bar at 0 of `steps`.
    void begin(const QString& text, int steps);
    // Moves the bar one step on.
    void stepIt();
    // Closes the window and puts the default text back.
    void finish();
    // Paints the window now, without handing user input to other windows.
    void repaintNow();
    // Shows "Отмена" for work that can stop: the button, Esc and closing
    // the window call `onCancel` once (the button is then disabled until
    // the next call). An empty function takes the button away.
    void setCancel(std::function<void()> onCancel);
    QPushButton* Button_Cancel() const { return cancel_; }

    void reject() override;

private:
    void cancelNow();

    std::unique_ptr<Ui::Form_Progress> ui;
    QString defaultText_;
    QPushButton* cancel_ = nullptr;
    std::function<void()> onCancel_;
};

} // namespace velmora
