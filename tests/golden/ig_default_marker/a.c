/*
 * The marker spares the whole if statement; the last return is still wrapped.
 */
#define VRN_NO_INSTRUMENT
int f(int x) {
    VRN_NO_INSTRUMENT if (x > 0) return x * 2;
    return 0;
}
