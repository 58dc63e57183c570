#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

// Culls by itself for stress runs ("KV_AUTOCULL"): presses Right in the preview window at
// a fixed rate, a given number of times, and notes its progress in the hang log. While no
// preview window shows, its ticks press nothing.
//
// Main thread only.
class AutoCull
{
public:
    // "presses,milliseconds": pieces split at commas, empty pieces and pieces that are no
    // whole decimal number (an optional sign, then digits, within int) dropped; exactly
    // two numbers must be left, both at least 1.
    struct Pace
    {
        int frames = 0;
        std::chrono::milliseconds interval{0};
    };
    static std::optional<Pace> readPace(const QString &text);

    // None when `text` gives no pace; nothing is said about it.
    static std::unique_ptr<AutoCull> make(const QString &text);

    explicit AutoCull(Pace pace);
    ~AutoCull();

    // Begins the ticks.
    void start();
    int pressed() const { return m_pressed; }
    bool isDone() const;

    // The running instance, or none; set once by the start-up.
    static AutoCull *shared();
    static void setShared(std::unique_ptr<AutoCull> cull);

    // The window whose title begins "Preview for", first of the visible top-level windows.
    static QWidget *previewWindow();

private:
    void tick();

    const Pace m_pace;
    int m_pressed = 0;
    std::unique_ptr<QTimer> m_timer;
};
