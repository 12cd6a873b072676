/*
 * Builds the test dialog's widgets in code: a 400 by 300 dialog with an OK and Cancel box whose
 * accepted and rejected signals end it through accept and reject.
 */
#include "qdlgforge/QDlgTest.h"

#include <QDialogButtonBox>

QDlgTest::QDlgTest(QWidget* parent) : QDialog(parent) {
  if (objectName().isEmpty()) setObjectName("QDlgTest");
  resize(400, 300);
  buttonBox = new QDialogButtonBox(this);
  buttonBox->setObjectName("buttonBox");
  buttonBox->setGeometry(QRect(30, 240, 341, 32));
  buttonBox->setOrientation(Qt::Horizontal);
  buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
  setWindowTitle("Dialog");
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QMetaObject::connectSlotsByName(this);
}
