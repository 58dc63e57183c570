#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What is stamped onto exported photos: a line of text, a logo, or both, at one of nine
// places. Sizes and places are relative to the picture; the renderer turns them into
// pixels. A plain value; any thread.
struct Watermark
{
    // Raw values 0 to 8: the row is the value divided by 3, the column its remainder.
    enum class Position { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

    QString text;                                    // may hold template variables
    QString fontName = QStringLiteral("Helvetica Neue");
    double textSize = 3;                             // percent of the shorter side
    double textOpacity = 0.7;
    bool textWhite = true;
    std::optional<QString> logoPath;
    double logoSize = 15;                            // percent of the picture's width
    double logoOpacity = 0.8;
    Position position = Position::BottomRight;
    double margin = 3;                               // percent of the shorter side

    static QString label(Position position);

    QJsonObject toJson() const;
    // Strict: every key but "logoPath" present with the right type, "position" a whole
    // number 0 to 8, "logoPath" a text or null when present. None otherwise.
    static std::optional<Watermark> fromJson(const QJsonObject &object);

    friend bool operator==(const Watermark &, const Watermark &) = default;
};
