import java.math.*;
import java.text.*;
import java.time.*;
import java.time.format.*;
import java.util.*;

/** Exceptions thrown inside java.time, java.math, java.text and java.util,
 *  each printed with the frames of its stack trace in those packages: file
 *  and line must be the same whether they were compiled by javac or through
 *  vrjavac.  Nothing reads the clock or the default locale or time zone. */
public class JavaTraceWorkload {
    interface Thrower { Object run() throws Exception; }

    static void trace(String what, Thrower t) {
        try {
            System.out.println(what + " returned " + t.run());
        } catch (Exception e) {
            System.out.println(what + " threw " + e.getClass().getName());
            for (StackTraceElement f : e.getStackTrace()) {
                String c = f.getClassName();
                if (c.startsWith("java.time") || c.startsWith("java.math") || c.startsWith("java.text")
                    || c.startsWith("java.util"))
                    System.out.println("  at " + f);
            }
        }
    }

    public static void main(String[] args) {
        trace("LocalDate.of", () -> LocalDate.of(2021, 2, 29));
        trace("LocalTime.parse", () -> LocalTime.parse("25:00"));
        trace("Duration.parse", () -> Duration.parse("P1X"));
        trace("ZoneId.of", () -> ZoneId.of("Nowhere/City"));
        trace("Instant.plus", () -> Instant.MAX.plusSeconds(1));
        trace("DateTimeFormatter.ofPattern", () -> DateTimeFormatter.ofPattern("yyyy-MM-dd{"));
        trace("YearMonth.with", () -> YearMonth.of(2020, 1).withMonth(13));
        trace("BigInteger.divide", () -> BigInteger.TEN.divide(BigInteger.ZERO));
        trace("BigDecimal.new", () -> new BigDecimal("1.2.3"));
        trace("BigDecimal.divide", () -> BigDecimal.ONE.divide(BigDecimal.valueOf(3)));
        trace("BigInteger.modInverse", () -> BigInteger.valueOf(4).modInverse(BigInteger.valueOf(8)));
        trace("SimpleDateFormat.parse",
              () -> new SimpleDateFormat("yyyy-MM-dd", Locale.ROOT).parse("not a date"));
        trace("MessageFormat.new", () -> new MessageFormat("{0", Locale.ROOT));
        trace("DecimalFormat.new", () -> new DecimalFormat("#.#.#", DecimalFormatSymbols.getInstance(Locale.ROOT)));
        trace("ArrayList.get", () -> new ArrayList<Integer>(List.of(1, 2)).get(5));
        trace("HashMap.iterate", () -> {
            Map<Integer, Integer> m = new HashMap<>(Map.of(1, 1, 2, 2, 3, 3));
            for (Integer k : m.keySet()) m.put(k + 10, k);
            return m.size();
        });
        trace("TreeMap.firstKey", () -> new TreeMap<String, String>().firstKey());
        trace("ArrayDeque.pop", () -> new ArrayDeque<String>().pop());
        trace("Scanner.nextInt", () -> new Scanner("word").nextInt());
        trace("Collections.unmodifiable", () -> Collections.unmodifiableList(new ArrayList<>()).add(1));
        trace("Objects.checkIndex", () -> Objects.checkIndex(3, 2));
        trace("Optional.get", () -> Optional.empty().orElseThrow());
        trace("UUID.fromString", () -> UUID.fromString("x-y"));
    }
}
