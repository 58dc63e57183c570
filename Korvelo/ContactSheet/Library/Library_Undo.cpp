// Undo steps of a sheet. A file change replaces a sheet's Library, and positions mean
// nothing in the new one, so a step keeps paths and finds its photos, when it runs, in
// whichever Library stands for the sheet then; a step never writes through a Library
// that has been replaced.
#include "Korvelo/ContactSheet/Library/Library.h"

#include <QUndoCommand>

// A step whose change is already made when it is pushed: the stack's first redo() is that
// push, and does nothing.
class Library::UndoStep : public QUndoCommand
{
public:
    UndoStep(const QString &text, Sheet sheet, std::function<void(Library &)> undo, std::function<void(Library &)> redo)
        : QUndoCommand(text)
        , m_sheet(std::move(sheet))
        , m_undo(std::move(undo))
        , m_redo(std::move(redo))
    {
    }

    void undo() override { run(m_undo); }

    void redo() override
    {
        if (m_pushed)
            run(m_redo);
        m_pushed = true;
    }

private:
    void run(const std::function<void(Library &)> &step)
    {
        const std::shared_ptr<Library> sheet = m_sheet();
        if (!sheet) {
            // The stack deletes an obsolete step once it has run.
            setObsolete(true);
            return;
        }
        step(*sheet);
    }

    Sheet m_sheet;
    std::function<void(Library &)> m_undo;
    std::function<void(Library &)> m_redo;
    bool m_pushed = false;
};

void Library::setUndoStack(QUndoStack *stack, Sheet sheet)
{
    m_undoStack = stack;
    m_sheet = std::move(sheet);
}

Library::UndoTarget Library::undoTarget()
{
    if (m_sheet)
        return UndoTarget{m_undoStack, m_sheet};
    return UndoTarget{m_undoStack, [library = weakSelf()] { return library.lock(); }};
}

void Library::UndoTarget::push(const QString &text, std::function<void(Library &)> undo,
                               std::function<void(Library &)> redo) const
{
    if (stack && sheet())
        stack->push(new UndoStep(text, sheet, std::move(undo), std::move(redo)));
}

QList<int> Library::positionsOf(const QStringList &paths) const
{
    QHash<QString, int> positions;
    positions.reserve(m_photos.size());
    for (int position = 0; position < int(m_photos.size()); ++position)
        positions.insert(m_photos.at(position).url(), position);
    QList<int> found;
    for (const QString &path : paths) {
        const auto position = positions.constFind(path);
        if (position != positions.cend())
            found.append(*position);
    }
    return found;
}
