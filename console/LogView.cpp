/*
 * Shows the log as a growing read-only text, keeps the same lines in a list and scrolls to the
 * newest entry.
 */
#include "LogView.h"

#include <QScrollBar>

LogView::LogView(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
}

void LogView::appendEntry(const QString &entry)
{
    QString text = entry;
    // CR LF must be replaced before single CRs, or each pair would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList entryLines = text.split(QLatin1Char('\n'));
    m_lines += entryLines;
    appendPlainText(entryLines.join(QLatin1Char('\n')));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
