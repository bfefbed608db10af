package kit.cases;

import java.util.List;
import java.util.Map;
import java.util.function.Supplier;

// Names that are keywords of C and C++ only, anonymous classes of generic
// types, a label after a wildcard, the methods of enums and interfaces;
// "expect:" as in the other programs.
interface Shape {
    int sides();

    default String describe() { // expect: entry=2
        if (sides() > 3) { // expect: if-true=1 if-false=1
            return "many"; // expect: return=1
        }
        return "few"; // expect: return=1
    }
}

enum Color implements Shape {
    RED { public int sides() { return 3; } }, // expect: entry=1 return=1
    GREEN(4) { public int sides() { return namespace; } }; // expect: entry=2 return=2
    final int namespace;
    Color() { // expect: entry=1
        this(0);
    }
    Color(int struct) { // expect: entry=2
        namespace = struct;
    }
    public int sides() {
        return 0;
    }
}

public class Names {
    static final Supplier<String> FIELD = new Supplier<>() {
        public String get() { // expect: entry=1
            return "field"; // expect: return=1
        }
    };

    // Loops outside every method: in a field's lambda, labelled, and in an
    // initializer block.
    static final java.util.function.IntSupplier KEPT = () -> {
        int kept = 0;
        outer:
        for (String name : List.of("x", "y", "x")) { // expect: foreach=3
            for (String seen : List.of("x")) { // expect: foreach=3
                if (name.equals(seen)) { // expect: if-true=2 if-false=1
                    continue outer;
                }
            }
            kept++;
        }
        return kept; // expect: return=1
    };

    final int sum;
    {
        int s = 0;
        for (int v : new int[] {1, 2, 3}) { // expect: foreach=9
            s += v;
        }
        sum = s;
    }

    int delete(int operator) { // expect: entry=2
        int extern = operator * 2, template = 1, typename = 2, using = 3, virtual = 4;
        return extern + template + typename + using + virtual; // expect: return=2
    }

    static int members(List<String> names, Map<String, ?> seen) { // expect: entry=1
        List<?> all = names;
        int kept = 0;
        members:
        for (Object name : all) { // expect: foreach=3
            if (seen.containsKey(name)) { // expect: if-true=1 if-false=2
                continue members;
            }
            kept++;
        }
        return kept; // expect: return=1
    }

    static String supply(int n) { // expect: entry=2
        Supplier<String> s = new Supplier<String>() {
            public String get() { // expect: entry=2
                if (n > 1) { // expect: if-true=1 if-false=1
                    return "many"; // expect: return=1
                }
                return "one"; // expect: return=1
            }
        };
        return s.get(); // expect: return=2
    }

    public static void main(String[] args) { // expect: entry=1
        StringBuilder out = new StringBuilder();
        out.append(new Names().delete(1) + new Names().delete(2)).append('\n');
        out.append(members(List.of("a", "b", "c"), Map.of("b", 1))).append('\n');
        out.append(supply(1)).append(supply(2)).append(FIELD.get()).append('\n');
        out.append(Color.RED.describe()).append(Color.GREEN.describe()).append(Color.GREEN.sides()).append('\n');
        out.append(Generated.count(5)).append('\n');
        out.append(KEPT.getAsInt()).append(' ').append(new Names().sum).append('\n');
        System.out.print(out);
    }
}
