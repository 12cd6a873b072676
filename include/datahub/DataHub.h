// DataHub (DataHub.dll), the maker's market-data centre: the manager the environment holds, its
// static helpers, and the records that pass between it and its users.
#pragma once

#include "StockDefine.h"
#include "datahub/AnswerRecords.h"
#include "datahub/CDataMgr.h"
#include "datahub/DataComFun.h"
#include "datahub/RequestRecords.h"
#include "datahub/StkPer.h"
#include "datahub/StockPkRecord.h"
