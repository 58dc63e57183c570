// The side panel's face strip: one person's face cut from each frame around the current
// one of a stack, so the frame where that face looks best can be picked.
#include "Korvelo/MainWindow/LoupeTools.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/PreviewWindow/FaceStripView.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

namespace {

// Builds the strip in two rounds of face finding. A refresh moves a generation number on, picks a
// window of frames and searches the current photo; that answer chooses the reference face and lays
// out empty cells, after which the frames of the window are searched and fill their own cells. The
// callbacks carry the generation they were started under and give up once a later refresh has
// begun, so answers may come late or in any order. A pick works the window out again from the
// sheet's place to turn a cell into a stack member.
constexpr int windowFrames = 12;
constexpr int framesBefore = 5;

} // namespace

FaceFinder &LoupeTools::faces()
{
    if (!m_faces)
        m_faces = std::make_unique<FaceFinder>();
    return *m_faces;
}

int LoupeTools::faceWindow(int count, int current)
{
    // With 20 frames, current frame 10 starts the window at 5, while 18 starts it at 8 so that it
    // stays full to the end. A stack of 12 or fewer starts at 0.
    return std::max(0, std::min(count - windowFrames, current - framesBefore));
}

void LoupeTools::refreshFaceStrip()
{
    // Callbacks of every earlier refresh see the generation moved on and do nothing.
    const int generation = ++m_faceGeneration;
    const std::optional<QString> url = currentURL();
    // The generation has moved on already, so a refresh that stops here still silences the answers
    // under way.
    if (m_sheet.place().mode() != Mode::loupe || !url || !m_sheet.preview()->panelsShown())
        return;
    FaceStripView *strip = m_sheet.preview()->side()->faces();
    const std::span<const int> stack = m_sheet.library()->groups().at(m_sheet.place().position());
    if (stack.size() < 2) {
        strip->setCells({});
        strip->setNote(QStringLiteral("Faces in a stack show here, side by side."));
        return;
    }
    strip->setNote({});
    const int count = int(stack.size());
    const int current = std::min(m_sheet.place().member(), count - 1);
    m_faceWindowStart = faceWindow(count, current);
    QList<QString> window;
    for (int frame = m_faceWindowStart; frame < std::min(count, m_faceWindowStart + windowFrames); ++frame)
        window.append(m_sheet.library()->photos().at(stack[size_t(frame)]).url());
    QPointer<LoupeTools> self(this);
    faces().find(*url, [self, generation, window, current](const FaceFinder::Found &found) {
        if (self)
            self->faceStripReference(generation, found, window, current);
    });
}

void LoupeTools::pickFaceCell(int cell)
{
    if (!m_sheet.library() || m_sheet.place().position() < 0 || m_sheet.place().position() >= m_cells.numberOfItems())
        return;
    const int count = int(m_sheet.library()->groups().at(m_sheet.place().position()).size());
    // In a stack of 20 at member 10 the window starts at 5, so cell 3 picks member 8.
    const int member = faceWindow(count, std::min(m_sheet.place().member(), count - 1)) + cell;
    if (cell >= 0 && member < count)
        m_stepping.selectInStack(member);
}

void LoupeTools::faceStripReference(int generation, const FaceFinder::Found &found, const QList<QString> &window,
                                    int current)
{
    if (generation != m_faceGeneration)
        return;
    FaceStripView *strip = m_sheet.preview()->side()->faces();
    std::optional<IdentifiedFace> reference;
    if (m_lockedFace)
        if (const std::optional<int> match = faces().match(*m_lockedFace, found.faces))
            reference = found.faces.at(*match);
    // Without a match for the locked face the largest one stands in; of two equal sizes the
    // earlier is kept.
    if (!reference)
        for (const IdentifiedFace &face : found.faces)
            if (!reference || faceArea(face.box) > faceArea(reference->box))
                reference = face;
    if (!reference) {
        strip->setCells({});
        strip->setNote(QStringLiteral("No faces found in this frame."));
        return;
    }
    QList<FaceStripView::Cell> cells;
    for (int cell = 0; cell < int(window.size()); ++cell) {
        const int frame = m_faceWindowStart + cell;
        cells.append({QImage(), QString::number(frame + 1), frame == current, frame == 0});
    }
    // The cells have to be in place before the searches start, because an answer reads them back
    // from the strip and is dropped when its cell is not there.
    strip->setCells(cells);
    QPointer<LoupeTools> self(this);
    for (int cell = 0; cell < int(window.size()); ++cell) {
        const bool isCurrent = m_faceWindowStart + cell == current;
        faces().find(window[cell], [self, generation, cell, isCurrent, face = *reference](const FaceFinder::Found &frame) {
            if (self)
                self->faceStripFrame(generation, cell, isCurrent, face, frame);
        });
    }
}

void LoupeTools::faceStripFrame(int generation, int cell, bool isCurrent, const IdentifiedFace &reference,
                                const FaceFinder::Found &found)
{
    if (generation != m_faceGeneration)
        return;
    std::optional<IdentifiedFace> face;
    // The reference was taken from this very photo, so it needs no matching.
    if (isCurrent)
        face = reference;
    else if (const std::optional<int> match = faces().match(reference, found.faces))
        face = found.faces.at(*match);
    FaceStripView *strip = m_sheet.preview()->side()->faces();
    QList<FaceStripView::Cell> cells = strip->cells();
    if (cell >= cells.size())
        return;
    FaceStripView::Cell &shown = cells[cell];
    shown.image = face ? FaceFinder::crop(found.image, face->box) : QImage();
    shown.label = QString::number(m_faceWindowStart + cell + 1) + (face ? QString() : QStringLiteral("  not found"));
    strip->setCells(cells);
}
