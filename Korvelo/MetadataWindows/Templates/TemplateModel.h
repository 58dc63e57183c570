#pragma once

#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The model of a metadata template window: the template being edited, stored in its
// kind's setting at every change, so the window has no Save step and nothing unsaved.
// Three kinds: the global template ("metadataTemplate"), the ingest's own
// ("ingestLocalTemplate") and a project's ("projectTemplate:" and the folder).
//
// It follows its setting: the ingest's template is read again when the ingest model
// announces a reload of its settings; the global and project templates are read again
// whenever their setting changes, so a template stored elsewhere while the window is open
// (an import of another program's settings) is shown rather than written over by the
// window's next edit.
//
// Thread: main thread only.
class TemplateModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lastEdited READ lastEdited WRITE setLastEdited NOTIFY lastEditedChanged)

public:
    using Values = QMap<QString, QString>;

    // `local`: the ingest's own template, or a project's once setProjectKey() names it.
    explicit TemplateModel(bool local, QObject *parent = nullptr);

    bool isLocal() const { return m_local; }
    const std::optional<QString> &projectKey() const { return m_projectKey; }
    // Makes this a project's template: reads it from `key` and stores it back there.
    void setProjectKey(const QString &key);
    // The setting the template is stored under.
    QString settingsKey() const;

    const MetadataTemplate &t() const { return m_t; }
    // Stores the template at once.
    void setT(const MetadataTemplate &t);

    const QString &lastEdited() const { return m_lastEdited; }
    void setLastEdited(const QString &field);

    // Applies the stored global template to the photos selected in the contact sheet
    // (global window only).
    std::function<void()> onApply;
    // The field values of the selected photo; none when there is none.
    std::function<std::optional<Values>()> selectedPhotoValues;

    // ---- The window's actions -------------------------------------------------------------

    void clear();
    // Makes the template from a photo's values, each ticked; false (nothing changed) when
    // none of them has anything but blanks.
    bool fill(const Values &photoValues);
    // Appends a variable's token to the field edited last and ticks it.
    void insertVariable(const QString &token);
    // Remembers each ticked value as a recent one of its field, then runs onApply.
    void applyToSelected();
    // The template kept as a Preset-Snapshot, or taken from one; false when the snapshot
    // is missing or doesn't decode (nothing changes then).
    void saveSnapshot(const QString &name) const;
    bool loadSnapshot(const QString &name);

signals:
    void tChanged();
    void lastEditedChanged();

private:
    void adoptStored();

    bool m_local;
    std::optional<QString> m_projectKey;
    MetadataTemplate m_t;
    QString m_lastEdited;
};
