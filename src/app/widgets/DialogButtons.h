#pragma once

class QDialog;
class QDialogButtonBox;

namespace keldar::app {

/// The OK and Cancel buttons of a dialog ("btnOK", "btnCancel"), wired to accept and reject.
QDialogButtonBox *okCancelButtons(QDialog *dialog);

} // namespace keldar::app
