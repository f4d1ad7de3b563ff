#pragma once

class QPlainTextEdit;
class QString;

namespace keldar::app {

/// Lets `memo` take no more than `maxLength` characters as stored, where a line break is stored
/// as carriage return and line feed (two characters). Typing or pasting past the limit stops at
/// it (the surplus is not taken and the bell sounds); nothing already typed is cut later.
/// A limit of 0 or less sets no limit.
void limitStoredLength(QPlainTextEdit &memo, int maxLength);

/// The length of `text` as stored (each line feed counted as two characters).
int storedLength(const QString &text);

} // namespace keldar::app
