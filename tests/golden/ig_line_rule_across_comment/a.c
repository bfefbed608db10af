#define VRN_NO_INSTRUMENT
int f(int x) {
    VRN_NO_INSTRUMENT x++; /* kept as it is:
    return x; */ x--;
    VRN_NO_INSTRUMENT puts("/*"); // and /* here
    return x;
}
