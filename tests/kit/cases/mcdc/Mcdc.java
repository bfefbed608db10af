// Decisions of 2 to 4 conditions in Java: negation, mixed && and ||, a
// variable assigned in a condition and read when the decision is true, a
// condition that calls a method evaluating another decision, a condition
// that throws, a loop condition, a recursive one, and a pattern variable
// bound by one condition and read by the next.  Each argument's bits 0..3
// are a..d.
public class Mcdc {
    static boolean inRange(int x) {
        if (x > 0 && x < 10) /*@range*/
            return true;
        return false;
    }

    // The outer evaluation of depth(1, 4) waits in its third condition
    // while depth(2, 4) evaluates the same decision.
    static int depth(int n, int limit) {
        if (n < limit && (n % 2 == 0 || depth(n + 1, limit) > 0) && n >= 0) /*@rec*/
            return n + 1;
        return 0;
    }

    static boolean thrower(int v) {
        if (v == 5) /*@throws*/
            throw new IllegalStateException("five");
        return v > 2;
    }

    public static void main(String[] args) {
        int hits = 0;
        for (String arg : args) {
            int v = Integer.parseInt(arg);
            boolean a = (v & 1) != 0, b = (v & 2) != 0, c = (v & 4) != 0, d = (v & 8) != 0;
            if (a && b) /*@two*/
                hits += 1;
            if (!(a || b) && (c || d)) /*@four*/
                hits += 2;
            int w;
            if (a && (w = v * 2) > 2) /*@assigned*/
                hits += w;
            if (inRange(v) && inRange(v - 5)) /*@nested*/
                hits += 4;
            Object o = v > 3 ? (Object) arg : (Object) Integer.valueOf(v);
            if (o instanceof String s && s.length() > 1 || d) /*@pattern*/
                hits += 8;
            try {
                if (a && thrower(v)) /*@thrown*/
                    hits += 16;
            } catch (IllegalStateException e) {
                hits += 32;
            }
        }
        int i = args.length;
        while (i > 1 && (i % 3 != 0 || i > 5)) /*@loop*/
            i--;
        hits += depth(1, 4) + depth(5, 4);
        System.out.println(hits + " " + i);
    }
}
