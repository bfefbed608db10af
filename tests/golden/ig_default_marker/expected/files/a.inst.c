
[FB]
#define VRN_NO_INSTRUMENT
int f(int x) {
 /* function begin */
[FnB]

    VRN_NO_INSTRUMENT if (x > 0) return x * 2;
    {
    [FR]
    return 0;
    }
}/* function end */
[FE]


[FiE]
