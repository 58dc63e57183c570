#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace Provenance {

// The verdict on a file's Content Credentials. Stored and shown by its raw value.
enum class State {
    none,       // no Content Credentials, or none were found
    trusted,    // intact, and the signer chains to the C2PA trust list
    interim,    // intact, and the signer is only on C2PA's older interim trust list
    untrusted,  // intact, but the signer is on no trust list
    invalid,    // broken, or reading them failed
    unreadable, // a camera RAW type whose credentials can't be read
};

QString toString(State state);
// Absent for a text that names no state.
std::optional<State> fromString(QStringView text);

// What reading a file's Content Credentials found, condensed for the contact sheet, the
// Content Credentials panel and the tools. A plain value; any thread.
struct Report
{
    State state = State::none;
    // The signature's issuer, with its common name in brackets when that says more.
    QString signer;
    // The signature's time, as the manifest store gives it.
    QString signedAt;
    // What made the credentials: name and version.
    QString generator;
    // Make and model.
    QString camera;
    // Each recorded action without "c2pa.", with its software agent in brackets.
    QStringList actions;
    // Each ingredient of the active manifest: title and relationship.
    QStringList ingredients;
    // How many manifests the store holds.
    qint64 history = 0;
    // Each a status code, optionally followed by ": " and its explanation.
    QStringList problems;
    // The manifest store JSON text the report was made from.
    QString json;
    // The status codes of the active manifest's check: those that break it (an unknown
    // signer among them), and those only noted, such as a time-stamp that proves nothing.
    QStringList failures;
    QStringList informational;
    // The failure codes that checking the manifests of the active manifest's ingredients
    // found beyond what each recorded when it was taken in: the ingredients' own, which
    // leave the verdict on this file alone. (What they recorded is among the problems.)
    QStringList ingredientFailures;
    // The address a file without a manifest store of its own gives for its credentials.
    // Never fetched: the report says only where they are said to be.
    QString remoteManifest;
    // The file's manifest comes from the drafts that came before the standard: it can't be
    // checked by the standard's rules.
    bool prerelease = false;

    Report() = default;
    explicit Report(State state);

    // Whether the file has no credentials of its own but gives the address of some kept
    // elsewhere: worth showing, though nothing could be checked.
    bool pointsElsewhere() const { return state == State::none && !remoteManifest.isEmpty(); }

    // The one line that cells, panels and tools show.
    QString summary() const;
    // One problem text in plain words.
    static QString plain(const QString &problem);

    friend bool operator==(const Report &, const Report &) = default;
};

// The report for a manifest store JSON text; a text that isn't a JSON object gives a report
// of state none that keeps the text.
Report parse(const QString &jsonText);

} // namespace Provenance
