
[FB]
#define VRN_NO_INSTRUMENT
int f(int x) {
 /* function begin */
[FnB]

    VRN_NO_INSTRUMENT x++; /* kept as it is:
    return x; */ x--;
    VRN_NO_INSTRUMENT puts("/*"); // and /* here
    {
    [FR]
    return x;
    }
}/* function end */
[FE]


[FiE]
