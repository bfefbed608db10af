package kit.cases;

import java.util.List;
import java.util.Map;
import java.util.function.IntUnaryOperator;

// Each "expect:" comment gives the counts of the probes on its line, derived
// by hand from main's input; kinds of one line not named there are 0.
public class Constructs {
    static int total;

    static { // expect: entry=1
        total = 0;
    }

    interface Shape {
        double area();
        default String describe() { // expect: entry=2
            if (area() > 10) { // expect: if-true=1 if-false=1
                return "big"; // expect: return=1
            }
            return "small"; // expect: return=1
        }
        static Shape square(double side) { // expect: entry=2
            return () -> side * side; // expect: return=2
        }
    }

    enum Op {
        ADD { int apply(int a, int b) { return a + b; } }, // expect: entry=3 return=3
        SUB { int apply(int a, int b) { return a - b; } }; // expect: entry=1 return=1
        final String symbol;
        Op() { // expect: entry=2
            symbol = name().toLowerCase();
        }
        abstract int apply(int a, int b);
    }

    static final class Counter {
        private int n;
        Counter(int start) { // expect: entry=1
            this.n = start;
        }
        synchronized void add(int k) { // expect: entry=3
            n += k;
        }
        int get() { // expect: entry=1
            synchronized (this) { // expect: synchronized=1
                return n; // expect: return=1
            }
        }
    }

    static <T extends Comparable<T>> T max(List<T> items) { // expect: entry=2
        T best = null;
        for (T item : items) { // expect: foreach=5
            if (best == null || item.compareTo(best) > 0) { // expect: if-true=4 if-false=1
                best = item;
            }
        }
        return best; // expect: return=2
    }

    static String classify(int v) { // expect: entry=6
        String result;
        switch (v) {
        case 0: // expect: case=1
            result = "zero";
            break;
        case 1: case 2: // expect: case=2
            result = "small";
            break;
        default: // expect: default=3
            result = "other";
            break;
        }
        switch (v % 3) {
        case 0: // expect: case=2
            total++;
            break;
        } // expect: default-implicit=4
        return result; // expect: return=6
    }

    static int loops(int n) { // expect: entry=2
        int sum = 0;
        int i = 0;
        while (i < n) { // expect: while-true=5 while-false=2
            sum += i++;
        }
        do {
            sum--;
        } while (sum > 100); // expect: do-true=0 do-false=2
        for (int k = 0; k < n; k++) { // expect: for-true=5 for-false=2
            sum += k;
        }
        for (;;) { // expect: for-true=- for-false=- because: the loop has no condition
            if (sum > 0) { // expect: if-true=2 if-false=1
                break;
            }
            sum += 10;
        }
        return sum; // expect: return=2
    }

    // Infinite loops keep their constants: no "missing return statement".
    static int firstOver(int[] values, int limit) { // expect: entry=1
        int i = 0;
        while (true) { // expect: while-true=- while-false=- because: constant condition
            if (values[i] > limit) { // expect: if-true=1 if-false=2
                return i; // expect: return=1
            }
            i++;
        }
    }

    // So does a constant named in capitals.
    static final boolean RUNNING = true;
    static int spin(int limit) { // expect: entry=1
        int i = 0;
        while (RUNNING) {
            if (++i == limit) { // expect: if-true=1 if-false=2
                return i; // expect: return=1
            }
        }
    }

    // Definite assignment through conditions still holds.
    static String lookup(Map<String, String> m, String k) { // expect: entry=3
        String v;
        if (m != null && (v = m.get(k)) != null) { // expect: if-true=1 if-false=2
            return v; // expect: return=1
        }
        final String label;
        if (m == null) { // expect: if-true=1 if-false=1
            label = "none";
        } else {
            label = "missing";
        }
        boolean done;
        int steps = 0;
        while (!(done = ++steps >= 2)) { // expect: while-true=2 while-false=2
            steps += 0;
        }
        return label + (done ? steps : -1); // expect: return=2
    }

    // Pattern variables used when the condition is true, and when it is false.
    static int patterns(Object o) { // expect: entry=3
        if (o instanceof String s && !s.isEmpty()) { // expect: if-true=1 if-false=2
            return s.length(); // expect: return=1
        }
        if (!(o instanceof Integer n)) { // expect: if-true=1 if-false=1
            return -1; // expect: return=1
        }
        return n; // expect: return=1
    }

    static int parse(String s) { // expect: entry=3
        try {
            return Integer.parseInt(s); // expect: return=3 (counted before parseInt throws)
        } catch (NumberFormatException e) { // expect: catch=1
            return -1; // expect: return=1
        } finally {
            total++;
        }
    }

    int field = 5;
    IntUnaryOperator twice = x -> { // lambdas count their probes where they stand
        if (x > field) { // expect: if-true=1 if-false=1
            return 2 * x; // expect: return=1
        }
        return x; // expect: return=1
    };

    Constructs() { // expect: entry=1
        super();
    }

    int run() { // expect: entry=1
        Runnable r = new Runnable() {
            @Override
            public void run() { // expect: entry=1
                total += 100;
            }
        };
        r.run();
        class Local {
            int triple(int x) { // expect: entry=2
                return 3 * x; // expect: return=2
            }
        }
        Local l = new Local();
        return l.triple(1) + l.triple(2) + twice.applyAsInt(3) + twice.applyAsInt(9); // expect: return=1
    }

    static String arrow(int v) { // expect: entry=2
        return switch (v) { // expect: return=2
            case 1 -> "one"; // expect: case=1
            default -> "many"; // expect: default=1
        };
    }

    public static void main(String[] args) { // expect: entry=1
        StringBuilder out = new StringBuilder();
        out.append(Shape.square(2).describe()).append(' ').append(Shape.square(4).describe()).append('\n');
        out.append(Op.ADD.apply(1, 2) + Op.ADD.apply(3, 4) + Op.ADD.apply(0, 0) + Op.SUB.apply(9, 1)).append(Op.SUB.symbol).append('\n');
        Counter c = new Counter(1);
        c.add(1); c.add(2); c.add(3);
        out.append(c.get()).append('\n');
        out.append(max(List.of(3, 1, 4))).append(max(List.of("a", "b"))).append('\n');
        for (int v : new int[] {0, 1, 2, 3, 4, 5}) { // expect: foreach=6
            out.append(classify(v)).append(',');
        }
        out.append(loops(0)).append(' ').append(loops(5)).append('\n');
        out.append(firstOver(new int[] {1, 2, 7}, 5)).append(spin(3)).append('\n');
        out.append(lookup(Map.of("k", "v"), "k")).append(lookup(null, "k")).append(lookup(Map.of(), "k")).append('\n');
        out.append(patterns("abc")).append(patterns(7)).append(patterns(2.5)).append('\n');
        out.append(parse("12")).append(parse("x")).append(parse("3")).append('\n');
        out.append(new Constructs().run()).append(arrow(1)).append(arrow(2)).append('\n');
        out.append(Geometry.check(new int[] {3, 4, 5})).append(' ').append(Geometry.check(new int[] {2, -1})).append('\n');
        out.append(total).append('\n');
        System.out.print(out);
    }
}
