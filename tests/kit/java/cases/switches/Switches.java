package kit.cases;

import java.util.Iterator;
import java.util.List;
import java.util.function.IntSupplier;

// Switches without a default whose last group ends in different ways.  When
// that group can complete normally the copy leaves the switch after it, so
// the implicit default counts only the values that matched no label (and
// javac -Xlint sees no fall-through); when it cannot, the copy adds nothing
// that javac would find unreachable.  Each "expect:" comment gives the
// counts of the probes on its line, derived by hand from main's calls.
public class Switches {
    static int apply(IntSupplier s) { // expect: entry=1
        return s.getAsInt(); // expect: return=1
    }

    // plain(0), plain(1), plain(2)
    static int plain(int v) { // expect: entry=3
        int r = 0;
        switch (v) {
        case 0: // expect: case=1
            r += 1;
        } // expect: default-implicit=2
        return r; // expect: return=3
    }

    // guarded(1, true), guarded(1, false), guarded(2, false)
    static int guarded(int v, boolean a) { // expect: entry=3
        int r = 0;
        switch (v) {
        case 1: // expect: case=2
            if (a) { // expect: if-true=1 if-false=1
                return 10; // expect: return=1
            }
            r += 2;
        } // expect: default-implicit=1
        switch (v) {
        case 1: // expect: case=1
            if (r > 5) return 11; // expect: if-true=0 if-false=1 return=0
        } // expect: default-implicit=1
        switch (v) {
        case 1: // expect: case=1
            if (r > 5) { // expect: if-true=0 if-false=1
                return 12; // expect: return=0
            } else if (r < 0) { // expect: if-true=0 if-false=1
                return 13; // expect: return=0
            }
        } // expect: default-implicit=1
        return r; // expect: return=2
    }

    // branches(2, true), branches(2, false), branches(3, true)
    static int branches(int v, boolean a) { // expect: entry=3
        int r = 0;
        switch (v) {
        case 2: // expect: case=2
            if (a) { r--; } else { r++; } // expect: if-true=1 if-false=1
        } // expect: default-implicit=1
        switch (v) {
        case 2: // expect: case=2
            if (a) // expect: if-true=1 if-false=1
                return 20; // expect: return=1
            else
                r += 3;
        } // expect: default-implicit=1
        switch (v) {
        case 3: // expect: case=1
            r += apply(() -> { return 30; }); // expect: return=1
        } // expect: default-implicit=1
        switch (v) {
        case 3: // expect: case=1
            IntSupplier endless = () -> { while (true) { return 31; } };
        } // expect: default-implicit=1
        return r; // expect: return=2
    }

    // jumps(4), jumps(5), jumps(6), jumps(7), jumps(8)
    static int jumps(int v) { // expect: entry=5
        int r = 0;
        switch (v) {
        case 4: // expect: case=1
            return 4; // expect: return=1
        } // expect: default-implicit=4
        switch (v) {
        case 5: // expect: case=1
            { r += 5; break; }
        } // expect: default-implicit=3
        switch (v) {
        case 6: // expect: case=1
            while (true) {
                if (++r > 2) { // expect: if-true=1 if-false=2
                    return r; // expect: return=1
                }
            }
        } // expect: default-implicit=3
        switch (v) {
        case 7: // expect: case=1
            switch (r) {
            case 0: // expect: case=1
                return 70; // expect: return=1
            default: // expect: default=0
                return 71; // expect: return=0
            }
        } // expect: default-implicit=2
        return r; // expect: return=2
    }

    // loops(9), loops(10): a loop over an array always completes normally,
    // and so does one whose condition calls a method; an endless one does not.
    static int loops(int v) { // expect: entry=2
        int r = 0;
        switch (v) {
        case 9: // expect: case=1
            for (int x : new int[] {1, 2}) { // expect: foreach=2
                r += x;
            }
        } // expect: default-implicit=1
        switch (v) {
        case 9: // expect: case=1
            Iterator<Integer> it = List.of(5).iterator();
            while (it.hasNext()) { // expect: while-true=1 while-false=1
                r += it.next();
            }
        } // expect: default-implicit=1
        switch (v) {
        case 10: // expect: case=1
            for (int i = 0; i < "ab".length(); i++) r++; // expect: for-true=2 for-false=1
        } // expect: default-implicit=1
        switch (v) {
        case 10: // expect: case=1
            for (;;) { // expect: for-true=- for-false=- because: the loop has no condition
                if (++r > 1) { // expect: if-true=1 if-false=0
                    return r; // expect: return=1
                }
            }
        } // expect: default-implicit=1
        return r; // expect: return=1
    }

    public static void main(String[] args) { // expect: entry=1
        StringBuilder out = new StringBuilder();
        out.append(plain(0)).append(plain(1)).append(plain(2)).append('\n');
        out.append(guarded(1, true)).append(guarded(1, false)).append(guarded(2, false)).append('\n');
        out.append(branches(2, true)).append(branches(2, false)).append(branches(3, true)).append('\n');
        for (int v = 4; v <= 8; v++) { // expect: for-true=5 for-false=1
            out.append(jumps(v)).append(' ');
        }
        out.append(loops(9)).append(loops(10)).append('\n');
        System.out.print(out);
    }
}
