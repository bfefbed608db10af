package kit.cases;

import java.util.ArrayList;
import java.util.List;
import java.util.function.IntPredicate;

// Places where the instrumenter sees a function head that is none, and other
// hard places; "expect:" as in the other programs.
@SuppressWarnings("serial")
class Annotated extends ArrayList<String> {
    // An annotation with arguments before a class head: the class is a
    // class, its methods are counted as anywhere else.
    int twice(int x) { // expect: entry=3
        return 2 * x; // expect: return=3
    }
}

record Point(int x, int y) {
    // A record is a class; its compact constructor is a function.
    Point { // expect: entry=3
        if (x < 0) { // expect: if-true=1 if-false=2
            throw new IllegalArgumentException("x");
        }
    }
    int sum() { // expect: entry=2
        return x + y; // expect: return=2
    }
}

// An annotation with arguments before an enum head: nothing may stand
// before the constants.
@SuppressWarnings("serial")
enum Mode { ON, OFF }

record Pair(int a, int b) {}

interface Greeter {
    int LIMIT = 3;
    String name();
    default String greet(int times) { // expect: entry=2
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < times && i < LIMIT; i++) { // expect: for-true=5 for-false=2
            b.append(name());
        }
        return b.toString(); // expect: return=2
    }
    static Greeter of(String n) { // expect: entry=2
        return () -> n; // expect: return=2
    }
}

enum Level {
    // A constant with arguments and a body: the body is a class's, whose
    // method counts as any other.
    LOW(1), HIGH(5) { @Override boolean loud() { return true; } }; // expect: entry=1 return=1
    final int weight;
    Level(int weight) { // expect: entry=2
        this.weight = weight;
    }
    boolean loud() { // expect: entry=1
        return false; // expect: return=1
    }
}

public class Hard {
    static int made;
    {
        made++;
    }

    static final IntPredicate EVEN = v -> {
        if (v % 2 == 0) { // expect: if-true=2 if-false=1
            return true; // expect: return=2
        }
        return false; // expect: return=1
    };

    static class Box<T extends Comparable<T>> {
        private final List<T> items = new ArrayList<>();
        synchronized Box<T> add(T t) { // expect: entry=3
            items.add(t);
            return this; // expect: return=3
        }
        <R> R fold(R start, java.util.function.BiFunction<R, T, R> f) { // expect: entry=1
            R acc = start;
            for (T t : items) { // expect: foreach=3
                acc = f.apply(acc, t);
            }
            return acc; // expect: return=1
        }
    }

    static String level(Level l) { // expect: entry=2
        switch (l) {
        case LOW: // expect: case=1
            return "low"; // expect: return=1
        } // expect: default-implicit=1
        return "other"; // expect: return=1
    }

    public static void main(String[] args) { // expect: entry=1
        StringBuilder out = new StringBuilder();
        Annotated a = new Annotated();
        Annotated b = new Annotated();
        out.append(a.twice(1) + a.twice(2) + b.twice(3)).append('\n');
        Point p = new Point(1, 2);
        Point q = new Point(3, 4);
        try {
            out.append(new Point(-1, 0));
        } catch (IllegalArgumentException e) { // expect: catch=1
            out.append(p.sum() + q.sum()).append('\n');
        }
        out.append(Greeter.of("a").greet(2)).append(Greeter.of("b").greet(9)).append('\n');
        out.append(Level.LOW.loud()).append(Level.HIGH.loud()).append(Level.HIGH.weight).append('\n');
        out.append(EVEN.test(2)).append(EVEN.test(3)).append(EVEN.test(4)).append('\n');
        out.append(new Box<Integer>().add(3).add(1).add(2).fold(0, Integer::sum)).append('\n');
        out.append(level(Level.LOW)).append(level(Level.HIGH)).append('\n');
        out.append(new Pair(1, 2).b()).append(Mode.OFF).append('\n');
        new Hard();
        new Hard();
        out.append(made).append('\n');
        System.out.print(out);
    }
}
