// Directives inside the attributes must not end the search for the brace.
struct __attribute__((
#pragma pack()
 packed)) S { };
struct [[
#pragma pack()
 deprecated]] T { };
