package kit.cases;

import java.util.function.IntFunction;

// Switches after a ')': after a cast's the switch is a value, whose rules
// yield; after the head of an if, a while or a for it is a statement, with a
// block in front.  After throw, too, a switch is a value.  Each "expect:" comment gives the counts of the probes on
// its line, derived by hand from main's calls.
public class Casts {
    static final class Node<T> {
        final T v;

        Node(T v) { // expect: entry=4
            this.v = v;
        }
    }

    // label(1), label(2)
    static Object label(int k) { // expect: entry=2
        Object o = (Object) switch (k) { case 1 -> "one"; default -> "other"; }; // expect: case=1 default=1
        return o; // expect: return=2
    }

    // pick(1, p, q), pick(2, p, q)
    @SuppressWarnings("unchecked")
    static <T> Node<T> pick(int k, Object a, Object b) { // expect: entry=2
        return (Node<T>) switch (k) { // expect: return=2
            case 1: // expect: case=1
                yield a;
            default: // expect: default=1
                yield b;
        };
    }

    // narrow(1), narrow(2), narrow(3): the inner switch runs for 2 and 3
    static int narrow(int k) { // expect: entry=3
        return (int) switch (k) { // expect: return=3
            case 1 -> 10L; // expect: case=1
            default -> (long) switch (k) { // expect: default=2
                case 2 -> 20; // expect: case=1
                default -> 30; // expect: default=1
            };
        };
    }

    // argument(1), argument(5)
    static String argument(int k) { // expect: entry=2
        return String.valueOf((Object) switch (k) { case 1 -> 'a'; default -> "b"; }); // expect: return=2 case=1 default=1
    }

    // initializer(1), initializer(2): a cast where no operand was due before its '('
    static Object[] initializer(int k) { // expect: entry=2
        return new Object[] {(Object) switch (k) { case 1 -> "i"; default -> 'j'; }}; // expect: return=2 case=1 default=1
    }

    // thrown(1), thrown(2): a switch after throw is its operand
    static void thrown(int k) { // expect: entry=2
        throw switch (k) { case 1 -> new IllegalStateException("s"); default -> new IllegalArgumentException("a"); }; // expect: case=1 default=1
    }

    // lambda(1), lambda(2): a switch after a lambda's arrow is its value
    static String lambda(int k) { // expect: entry=2
        IntFunction<String> f = (int v) -> switch (v) { case 1 -> "x"; default -> "y"; }; // expect: case=1 default=1
        return f.apply(k); // expect: return=2
    }

    // heads(1), heads(0)
    static int heads(int k) { // expect: entry=2
        int r = 0;
        if (k > 0) switch (k) { case 1 -> r = 1; default -> r = 2; } // expect: if-true=1 if-false=1 case=1 default=0
        while (r < 3) switch (r) { case 1: r = 3; break; default: r += 2; } // expect: while-true=3 while-false=2 case=1 default=2
        for (int i = 0; i < 1; i++) switch (i) { case 0 -> r++; default -> r--; } // expect: for-true=2 for-false=2 case=2 default=0
        return r; // expect: return=2
    }

    public static void main(String[] args) { // expect: entry=1
        Node<String> p = pick(1, new Node<>("p"), new Node<>("q"));
        Node<String> q = pick(2, new Node<>("p"), new Node<>("q"));
        System.out.println(label(1) + " " + label(2) + " " + p.v + q.v);
        System.out.println(narrow(1) + " " + narrow(2) + " " + narrow(3));
        System.out.println(argument(1) + argument(5) + " " + lambda(1) + lambda(2));
        System.out.println(heads(1) + " " + heads(0) + " " + initializer(1)[0] + initializer(2)[0]);
        for (int k = 1; k <= 2; k++) { // expect: for-true=2 for-false=1
            try {
                thrown(k);
            } catch (RuntimeException e) { // expect: catch=2
                System.out.println(e.getMessage());
            }
        }
    }
}
