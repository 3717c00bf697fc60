#pragma once

#include <QDate>
#include <QString>

class Session;

// The one place where a value is written between delimiters in SQL text. The delimiter is doubled inside the
// value, so a value holding the delimiter stays one literal and cannot end the statement's text early.
//
//   sqlString(session, name)  ->  "name"   (Access)   or  'name'   (SQL Server)
//   sqlDate(session, day)     ->  #2008-05-10#        or  '2008-05-10'
//
// Every screen builds its literals with these functions. The overloads taking the session are defined with
// the session (data/session.cpp), which lies above this file.
QString sqlString(const QString& delimiter, const QString& value);
QString sqlString(const Session& session, const QString& value);  // session.StrDelim

// The pattern of a "like" that finds text containing value as typed, with its escape clause:
//   sqlContains(session, "5%_a")  ->  "%5\%\_a%" escape "\"
// so that a % or _ the operator types matches itself instead of widening the search. It follows "like".
QString sqlContains(const QString& delimiter, const QString& value);
QString sqlContains(const Session& session, const QString& value);  // session.StrDelim

// A day written as yyyy-MM-dd between the date delimiter. A text is taken as given (a control's text in a
// format the database accepts) with the delimiter doubled inside it.
QString sqlDate(const QString& delimiter, const QDate& day);
QString sqlDate(const QString& delimiter, const QString& dayText);
QString sqlDate(const Session& session, const QDate& day);  // session.DateDelim
QString sqlDate(const Session& session, const QString& dayText);
