// Every line each control of the window may add to the log, as regular
// expressions over one log line, written from the handlers' documented
// formats rather than from their code. Controls that log nothing (fields,
// check boxes, radio items, combo boxes) have no formats: any line they add
// is a fault.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <map>
#include <vector>

class LogFormats {
public:
    LogFormats();

    // True when the line is one of the formats the control may log.
    bool matches(const QString &control, QStringView line) const;
    // The formats of a control, as written (for failure reports).
    QStringList formats(const QString &control) const;

private:
    std::map<QString, std::vector<QRegularExpression>> m_table;
};
