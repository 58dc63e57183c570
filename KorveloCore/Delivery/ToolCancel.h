#pragma once

#include <memory>

struct ToolCancelState;

// The user's Cancel for a running tool (an upload's curl or sftp). Copies share one state:
// the worker running the tool holds one, the window another. cancel() may come from any
// thread and ends the running child at once; a tool started after it is not started at all.
class ToolCancel
{
public:
    ToolCancel();

    // Ends the running child (SIGTERM: curl stops, sftp takes its ssh down with it) and
    // every later run of this token.
    void cancel() const;
    bool isCancelled() const;

    // While it lives, cancel() signals the child `pid`. Made by the runner right after the
    // child started; false from isCancelled() means it was registered in time.
    class Running
    {
    public:
        Running(const ToolCancel &cancel, long pid);
        ~Running();
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

    private:
        std::shared_ptr<ToolCancelState> m_state;
    };

private:
    std::shared_ptr<ToolCancelState> m_state;
};
