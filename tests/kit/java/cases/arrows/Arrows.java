package kit.cases;

import java.util.function.IntUnaryOperator;

// Switches with arrow rules, as statements and as expressions.  Each rule is
// a group of its own that never falls through; a statement without a default
// gets one, counting the values no rule matched, and an expression gets none
// (javac demands that it cover every value).  Each "expect:" comment gives
// the counts of the probes on its line, derived by hand from main's calls.
public class Arrows {
    enum Color { RED, GREEN, BLUE }

    // Read once, when the class is initialised: Integer.getInteger gives 2.
    static final int WIDTH = switch (Integer.getInteger("kit.arrows.none", 2)) {
        case 1 -> 10; // expect: case=0
        case 2 -> 20; // expect: case=1
        default -> 30; // expect: default=0
    };

    // HALF.applyAsInt(0), HALF.applyAsInt(8)
    static final IntUnaryOperator HALF = v -> switch (v) { case 0 -> 0; default -> v / 2; }; // expect: case=1 default=1

    // statement(1), statement(2), statement(3), statement(4), statement(9)
    static int statement(int v) { // expect: entry=5
        int r = 0;
        switch (v) {
            case 1, 2 -> r = 12; // expect: case=2
            case 3 -> { // expect: case=1
                r = 3;
                r++;
            }
            case 4 -> throw new IllegalStateException("four"); // expect: case=1
        } // expect: default-implicit=1
        return r; // expect: return=4
    }

    // color(RED), color(GREEN), color(GREEN), color(BLUE)
    static String color(Color c) { // expect: entry=4
        String name = switch (c) { // no default: the expression covers every constant
            case RED -> "red"; // expect: case=1
            case GREEN -> { // expect: case=2
                String g = "gr";
                yield g + "een";
            }
            case BLUE -> "blue"; // expect: case=1
        };
        final int length;
        switch (c) { // a statement over an enum: the default is added
            case RED -> length = 3; // expect: case=1
            default -> length = name.length(); // expect: default=3
        }
        switch (c) {
            case BLUE -> { } // expect: case=1
        } // expect: default-implicit=3
        return name + length; // expect: return=4
    }

    // word("a"), word("b"), word("zz")
    static int word(String s) { // expect: entry=3
        return Math.abs(switch (s) { // expect: return=3
            case "a", "b" -> { // expect: case=2
                int n = s.charAt(0) - 'a';
                yield -n;
            }
            default -> s.length(); // expect: default=1
        });
    }

    // nested(1, 1), nested(1, 2), nested(2, 5)
    static int nested(int a, int b) { // expect: entry=3
        return switch (a) { // expect: return=3
            case 1 -> switch (b) { // expect: case=2
                case 1 -> 11; // expect: case=1
                default -> 10; // expect: default=1
            };
            default -> { // expect: default=1
                int x;
                switch (b) {
                    case 5 -> x = 5; // expect: case=1
                    default -> x = 0; // expect: default=0
                }
                yield x;
            }
        };
    }

    // Statement rules in a lambda, run for 1 and 2.
    static int inLambda(int v) { // expect: entry=2
        IntUnaryOperator op = x -> {
            switch (x) {
                case 1 -> x = 100; // expect: case=1
                default -> x = -x; // expect: default=1
            }
            return x; // expect: return=2
        };
        return op.applyAsInt(v); // expect: return=2
    }

    public static void main(String[] args) { // expect: entry=1
        StringBuilder out = new StringBuilder();
        out.append(WIDTH).append(' ').append(HALF.applyAsInt(0)).append(HALF.applyAsInt(8)).append('\n');
        for (int v : new int[] {1, 2, 3, 9}) { // expect: foreach=4
            out.append(statement(v)).append(' ');
        }
        try {
            statement(4);
        } catch (IllegalStateException e) { // expect: catch=1
            out.append(e.getMessage());
        }
        out.append('\n').append(color(Color.RED)).append(color(Color.GREEN)).append(color(Color.GREEN));
        out.append(color(Color.BLUE)).append('\n');
        out.append(word("a")).append(word("b")).append(word("zz")).append('\n');
        out.append(nested(1, 1)).append(nested(1, 2)).append(nested(2, 5)).append('\n');
        out.append(inLambda(1)).append(inLambda(2)).append('\n');
        System.out.print(out);
    }
}
