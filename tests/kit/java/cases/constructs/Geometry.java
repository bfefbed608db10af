package kit.cases;

// A second file of the program: its counts are a record of their own in the
// same data file.
final class Geometry {
    private Geometry() {
    }

    static int perimeter(int[] sides) { // expect: entry=2
        int sum = 0;
        for (int side : sides) { // expect: foreach=5
            if (side <= 0) { // expect: if-true=1 if-false=4
                throw new IllegalArgumentException("side " + side);
            }
            sum += side;
        }
        return sum; // expect: return=1
    }

    static String check(int[] sides) { // expect: entry=2
        try {
            return "ok " + perimeter(sides); // expect: return=2
        } catch (IllegalArgumentException e) { // expect: catch=1
            return e.getMessage(); // expect: return=1
        }
    }
}
