/*
 * Out-of-line members of the data payloads; each is empty.
 */
#include "qshellkit/IDataBase.h"

void IDataBase::Func() {}

IDataBase::~IDataBase() = default;

IDataRecvBase::~IDataRecvBase() = default;
