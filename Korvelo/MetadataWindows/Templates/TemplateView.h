#pragma once

#include <QWidget>

#include <functional>

class CullPrefsRow;
class IPTCFields;
class MacButton;
class SnapshotMenu;
class TemplateModel;
class VariablesMenu;

// The metadata template window's view: the field editor over the template's values with
// its tick boxes, add-to marks and caption mode, the rating, colour class and tag, and a
// bar of buttons to clear, load, fill from the selected photo, save, keep Preset-Snapshots,
// insert variables, apply (global template only) and close. Every edit goes straight into
// the model, which stores it.
//
// Thread: main thread only.
class TemplateView : public QWidget
{
    Q_OBJECT

public:
    TemplateView(TemplateModel &model, std::function<void()> close, QWidget *parent = nullptr);

    TemplateModel &model() const { return m_model; }
    IPTCFields *fields() const { return m_fields; }
    CullPrefsRow *cull() const { return m_cull; }
    SnapshotMenu *snapshots() const { return m_snapshots; }
    VariablesMenu *variables() const { return m_variables; }
    // The bar's button titled `title`; null when there is none.
    MacButton *button(const QString &title) const;

    // The buttons' actions, for the window's tests as for its bar.
    void fillFromSelected();
    // Fills from a photo's values, or tells that the photo (named, or "The selected
    // photo") has none.
    void fill(const QMap<QString, QString> &values, const QString &fileName = QString());
    // Loads a template file or makes the template from a photo, by the file's extension.
    void loadFile(const QString &path);
    // Writes the template file, or tells why it couldn't.
    void saveFile(const QString &path);

private:
    QWidget *makeEditor();
    QWidget *makeBar(std::function<void()> close);
    void addButton(QLayout *bar, const QString &title, const QKeySequence &key, const QString &help,
                   std::function<void()> action);
    void chooseLoad();
    void chooseSave();
    void showTemplate();

    TemplateModel &m_model;
    IPTCFields *m_fields = nullptr;
    CullPrefsRow *m_cull = nullptr;
    SnapshotMenu *m_snapshots = nullptr;
    VariablesMenu *m_variables = nullptr;
    QList<MacButton *> m_buttons;
};
