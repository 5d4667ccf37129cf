// A DLL that is no Firebird client: it loads, but has none of the client's entry
// points.
extern "C" __declspec(dllexport) int not_a_client_entry_point() { return 0; }
