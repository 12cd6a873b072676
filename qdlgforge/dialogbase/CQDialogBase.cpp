/*
 * Gives the dialogs' common base its constructor, which only passes on the parent.
 */
#include "qdlgforge/dialogbase/CQDialogBase.h"

CQDialogBase::CQDialogBase(QWidget* parent) : QKWDialog(parent) {}
