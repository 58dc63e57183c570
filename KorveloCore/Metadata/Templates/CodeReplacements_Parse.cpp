#include "KorveloCore/Metadata/Templates/CodeReplacements.h"

#include "KorveloCore/Support/UnicodeText.h"

#include <algorithm>

// The format of a code-replacement file: one code a line, its replacements after it,
// separated by tabs; lines starting "//" are comments or, with one of four markers, the
// directives that name columns and define hot codes.

namespace {

bool isLineBreak(char16_t c)
{
    switch (c) {
    case u'\n': case u'\v': case u'\f': case u'\r': case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The non-empty lines, each without one leading U+FEFF (a byte-order mark left over from
// pasted or concatenated files). Views into the text: files of a hundred thousand lines
// are read whole, and only what a table keeps is copied.
QList<QStringView> lines(const QString &text)
{
    QList<QStringView> result;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        QStringView line = QStringView(text).sliced(start, end - start);
        if (line.startsWith(QChar(0xFEFF)))
            line = line.sliced(1);
        if (!line.isEmpty())
            result.append(line);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i).unicode())) {
            take(i);
            start = i + 1;
        }
    }
    take(text.size());
    return result;
}

// The cells of a directive line after its four-character marker, trimmed; cell 0 is what
// stands between the marker and the first tab.
QStringList directiveCells(QStringView line)
{
    QStringList cells;
    for (const QStringView cell : line.sliced(4).split(QLatin1Char('\t')))
        cells.append(UnicodeText::trimSpaces(cell.toString()));
    return cells;
}

QString unquoted(QStringView field)
{
    if (field.size() < 2 || !field.startsWith(QLatin1Char('"')) || !field.endsWith(QLatin1Char('"')))
        return field.toString();
    QString inner = field.sliced(1, field.size() - 2).toString();
    inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    return inner;
}

bool isBlank(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), UnicodeText::isSpace);
}

class Parser
{
public:
    void read(QStringView line)
    {
        if (line.startsWith(QLatin1String("//##")))
            header(directiveCells(line));
        else if (line.startsWith(QLatin1String("//==")))
            generator(directiveCells(line));
        else if (line.startsWith(QLatin1String("//??")))
            currentSpace().defaults = directiveCells(line).mid(1);
        else if (line.startsWith(QLatin1String("//$$")))
            startSpace(directiveCells(line));
        else if (!line.startsWith(QLatin1String("//")))
            row(line);
    }

    CodeReplacements::Table table;

private:
    CodeReplacements::HotSpace &currentSpace() { return table.hot[m_space]; }

    void header(const QStringList &cells)
    {
        for (int position = 0; position < cells.size(); ++position) {
            if (cells[position].isEmpty())
                continue;
            const QString name = UnicodeText::canonical(cells[position].toLower());
            if (!table.columns.contains(name))
                table.columns.insert(name, position);
        }
        QStringList names;
        for (const QString &cell : cells.mid(1))
            names.append(UnicodeText::canonical(cell.toLower()));
        currentSpace().names = names;
    }

    void generator(const QStringList &cells)
    {
        const QString generator = UnicodeText::trimSpaces(cells.mid(1).join(QLatin1Char('\t')));
        if (!generator.isEmpty())
            currentSpace().generators.append(generator);
    }

    void startSpace(const QStringList &cells)
    {
        m_space.clear();
        for (const QString &cell : cells.mid(1)) {
            if (!cell.isEmpty()) {
                m_space = UnicodeText::canonical(cell.toLower());
                break;
            }
        }
    }

    void row(QStringView line)
    {
        if (isBlank(line))
            return;
        QList<QStringView> fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 2) {
            QStringView last = fields.last();
            while (!last.isEmpty() && UnicodeText::isSpace(last.front()))
                last = last.sliced(1);
            if (last.startsWith(QLatin1String("//")))
                fields.removeLast();
        }
        if (fields.size() < 2)
            return;
        const QString code = unquoted(fields.first());
        if (code.isEmpty())
            return;
        QStringList replacements;
        replacements.reserve(fields.size() - 1);
        for (qsizetype i = 1; i < fields.size(); ++i)
            replacements.append(unquoted(fields[i]));
        table.rows.insert(UnicodeText::canonical(code), replacements);
    }

    QString m_space; // the current hot space's lower-cased name
};

} // namespace

CodeReplacements::Table CodeReplacements::parse(const QString &text)
{
    Parser parser;
    for (const QStringView line : lines(text))
        parser.read(line);
    return std::move(parser.table);
}
