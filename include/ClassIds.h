// Class-id texts of the modules' root objects, as ModuleKit's GetClassObject and the modules'
// GetClassObject exports take them (compared exactly, case included). Each id is declared
// here once, for the module and its hosts.
#pragma once

// EnvKit's environment root object (CEnvRoot).
inline constexpr wchar_t CLSID_ENVKIT_ROOT[] = L"{24E3A78E-B70D-42F7-8C4D-6C490F7E49AB}";
// QDlgForge's dialog factory (CQDlgForge, an IQDlgForge).
inline constexpr wchar_t CLSID_QDLGFORGE[] = L"{1ACFFF15-5830-41C5-835B-B3140C239E49}";
// DataHub's market-data centre (a CDataMgr over the program folder's installation).
inline constexpr wchar_t CLSID_DATAHUB[] = L"{7F3C2A91-4E6B-4D08-9B1A-5C2E8D7F0A36}";
