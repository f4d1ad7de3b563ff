#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace keldar {

/// Base of every error the core reports to the user: the message is a full English sentence.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// A file could not be opened, read, written or renamed; `path()` names it.
class IoError : public Error
{
public:
    IoError(const QString &message, const QString &path) : Error(message), m_path(path) {}
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

/// A text file held something its reader cannot take; names the file and the 1-based line.
class FormatError : public Error
{
public:
    FormatError(const QString &message, const QString &path, qint64 line)
        : Error(message), m_path(path), m_line(line)
    {
    }
    const QString &path() const { return m_path; }
    qint64 line() const { return m_line; }

private:
    QString m_path;
    qint64 m_line = 0;
};

/// The database refused a statement; carries the driver's messages.
class DbError : public Error
{
public:
    using Error::Error;
};

/// A silent abort: the user has been told already (or chose Cancel); the operation stops and
/// nothing more is shown. Whatever it interrupted restores its earlier state.
class Aborted : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace keldar
