#pragma once

#include <QWidget>

class IngestModel;
class QLabel;
class QVBoxLayout;

// Step 3 of the wizard for a wedding project, "Card folders": every card gets a folder of
// its own in the wedding, named for whose camera it came from; the step lists those
// folders with how many photos each receives. It has no controls: the folders are ticked
// in the where-they-go view. Hidden for any other project, where the batch step stands.
//
// Thread: main thread.
class WeddingCardsStep : public QWidget
{
    Q_OBJECT

public:
    explicit WeddingCardsStep(IngestModel &model, QWidget *parent = nullptr);

    // "1 photo", "1,250 photos": the count in the user's locale.
    static QString photoCount(int photos);

private:
    void refresh();
    QWidget *row(const QString &folder, int photos);

    IngestModel &m_model;
    QLabel *m_explanation = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
