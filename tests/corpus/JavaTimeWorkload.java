import java.math.*;
import java.time.*;
import java.time.chrono.*;
import java.time.format.*;
import java.time.temporal.*;
import java.time.zone.*;
import java.util.*;

/** A fixed workload on java.time and java.math: its output must not depend
 *  on whether they were instrumented.  Nothing reads the clock or the
 *  default locale or time zone. */
public class JavaTimeWorkload {
    public static void main(String[] args) {
        dates();
        times();
        zones();
        formats();
        chronologies();
        integers();
        decimals();
    }

    static void dates() {
        LocalDate d = LocalDate.of(2024, 2, 29);
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < 400; i++) {
            d = d.plusDays(37).minusMonths(1).plusWeeks(i % 5).withDayOfMonth(Math.min(28, 1 + i % 31));
            if (d.isLeapYear()) sb.append('L');
        }
        System.out.println("dates " + d + " " + d.getDayOfWeek() + " " + d.getDayOfYear() + " " + sb.length());
        LocalDate a = LocalDate.of(1999, 12, 31);
        Period p = Period.between(a, d);
        System.out.println("period " + p + " " + p.normalized() + " " + a.until(d, ChronoUnit.DAYS) + " "
                           + a.plus(p).equals(d) + " " + Period.parse("P1Y2M3W4D"));
        System.out.println("adjust " + d.with(TemporalAdjusters.lastDayOfMonth()) + " "
                           + d.with(TemporalAdjusters.next(DayOfWeek.FRIDAY)) + " "
                           + d.with(TemporalAdjusters.firstInMonth(DayOfWeek.MONDAY)) + " "
                           + d.with(TemporalAdjusters.dayOfWeekInMonth(-1, DayOfWeek.SUNDAY)) + " "
                           + d.get(IsoFields.WEEK_OF_WEEK_BASED_YEAR) + " " + d.get(IsoFields.QUARTER_OF_YEAR));
        YearMonth ym = YearMonth.of(2023, 2);
        MonthDay md = MonthDay.of(2, 29);
        System.out.println("year " + ym.lengthOfMonth() + " " + ym.plusMonths(13) + " " + md.isValidYear(2023) + " "
                           + md.atYear(2023) + " " + Year.of(2100).isLeap() + " " + Year.of(2000).length());
    }

    static void times() {
        LocalTime t = LocalTime.of(23, 59, 58, 999_999_999);
        Duration total = Duration.ZERO;
        for (int i = 0; i < 1000; i++) {
            Duration step = Duration.ofSeconds(i * 3601L, i * 7919L);
            t = t.plus(step);
            total = total.plus(step).minusMillis(i);
        }
        System.out.println("times " + t + " " + total + " " + total.toDays() + " " + total.toHoursPart() + " "
                           + total.toNanosPart() + " " + Duration.parse("PT-1.5S").abs() + " "
                           + Duration.between(LocalTime.NOON, t).truncatedTo(ChronoUnit.MINUTES));
        LocalDateTime ldt = LocalDateTime.of(2020, 1, 31, 10, 15, 30);
        Instant instant = ldt.toInstant(ZoneOffset.ofHoursMinutes(5, 30));
        System.out.println("instant " + instant + " " + instant.getEpochSecond() + " "
                           + instant.plusNanos(1_500_000_001L).truncatedTo(ChronoUnit.MILLIS) + " "
                           + Instant.ofEpochMilli(-1L) + " " + ldt.plusMonths(1) + " " + ldt.minusHours(10_000));
        OffsetTime ot = OffsetTime.of(t, ZoneOffset.ofHours(-3));
        System.out.println("offset " + ot + " " + ot.withOffsetSameInstant(ZoneOffset.UTC) + " "
                           + ZoneOffset.of("+05:45").getTotalSeconds() + " " + ZoneOffset.ofTotalSeconds(-37800));
    }

    static void zones() {
        String[] names = {"Europe/Paris", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC"};
        LocalDateTime base = LocalDateTime.of(2021, 3, 14, 1, 30);
        for (String name : names) {
            ZoneId zone = ZoneId.of(name);
            ZonedDateTime z = base.atZone(zone);
            StringBuilder sb = new StringBuilder(name);
            for (int i = 0; i < 6; i++) {
                z = z.plusHours(7).plusMonths(2);
                sb.append(' ').append(z.getOffset());
            }
            ZoneRules rules = zone.getRules();
            ZoneOffsetTransition next = rules.nextTransition(base.toInstant(ZoneOffset.UTC));
            sb.append(' ').append(rules.isFixedOffset()).append(' ').append(next == null ? "none" : next.toString());
            sb.append(' ').append(z.withZoneSameInstant(ZoneId.of("Asia/Tokyo")));
            System.out.println("zone " + sb);
        }
        ZonedDateTime gap = ZonedDateTime.of(LocalDateTime.of(2021, 3, 28, 2, 30), ZoneId.of("Europe/Paris"));
        ZonedDateTime overlap = ZonedDateTime.of(LocalDateTime.of(2021, 10, 31, 2, 30), ZoneId.of("Europe/Paris"));
        System.out.println("gap " + gap + " " + overlap.withLaterOffsetAtOverlap() + " " + overlap.withEarlierOffsetAtOverlap());
    }

    static void formats() {
        DateTimeFormatter[] formatters = {
            DateTimeFormatter.ISO_LOCAL_DATE_TIME, DateTimeFormatter.ISO_WEEK_DATE, DateTimeFormatter.ISO_ORDINAL_DATE,
            DateTimeFormatter.BASIC_ISO_DATE, DateTimeFormatter.RFC_1123_DATE_TIME,
            DateTimeFormatter.ofPattern("uuuu-MM-dd HH:mm:ss.SSS VV xxx EEEE MMMM QQQ", Locale.US),
            DateTimeFormatter.ofPattern("d MMM uu h:mm a", Locale.FRANCE),
            new DateTimeFormatterBuilder().appendValue(ChronoField.YEAR, 4, 10, SignStyle.EXCEEDS_PAD)
                .appendLiteral('/').appendText(ChronoField.MONTH_OF_YEAR, TextStyle.SHORT)
                .optionalStart().appendLiteral(' ').appendFraction(ChronoField.NANO_OF_SECOND, 0, 9, true)
                .optionalEnd().toFormatter(Locale.GERMANY),
        };
        ZonedDateTime z = ZonedDateTime.of(2019, 7, 4, 18, 5, 9, 120_000_000, ZoneId.of("America/Chicago"));
        for (DateTimeFormatter f : formatters) {
            String text = f.format(z);
            String back;
            try {
                // (Not the parsed fields' text: their order is that of
                // identity hash codes, which differ from run to run.)
                TemporalAccessor t = f.parse(text);
                back = t.query(TemporalQueries.localDate()) + " " + t.query(TemporalQueries.localTime()) + " "
                       + t.query(TemporalQueries.offset()) + " " + t.query(TemporalQueries.zone()) + " "
                       + t.isSupported(ChronoField.MONTH_OF_YEAR);
            } catch (DateTimeParseException e) {
                back = "unparsed at " + e.getErrorIndex();
            }
            System.out.println("format " + text + " | " + back);
        }
        String[] inputs = {"2020-02-30", "2021-13-01", "2019-06-15", "+12345-01-01", "2019-6-15"};
        for (String in : inputs) {
            try {
                System.out.println("parse " + LocalDate.parse(in));
            } catch (DateTimeParseException e) {
                System.out.println("parse error " + in + " " + e.getErrorIndex());
            }
        }
        System.out.println("strict " + DateTimeFormatter.ofPattern("uuuu-MM-dd").withResolverStyle(ResolverStyle.STRICT)
                           .parse("2020-02-29", LocalDate::from) + " lenient "
                           + DateTimeFormatter.ofPattern("uuuu-MM-dd").withResolverStyle(ResolverStyle.LENIENT)
                           .parse("2020-02-31", LocalDate::from));
    }

    static void chronologies() {
        LocalDate iso = LocalDate.of(2019, 5, 1);
        for (Chronology c : new Chronology[] {JapaneseChronology.INSTANCE, MinguoChronology.INSTANCE,
                                              ThaiBuddhistChronology.INSTANCE, HijrahChronology.INSTANCE}) {
            ChronoLocalDate cd = c.date(iso);
            ChronoLocalDate later = cd.plus(400, ChronoUnit.DAYS);
            System.out.println("chrono " + c.getId() + " " + cd + " " + later + " " + cd.lengthOfMonth() + " "
                               + cd.until(later) + " " + LocalDate.from(later));
        }
        JapaneseDate heisei = JapaneseDate.of(JapaneseEra.HEISEI, 31, 4, 30);
        System.out.println("era " + heisei.getEra() + " " + heisei.plus(1, ChronoUnit.DAYS).getEra() + " " + JapaneseEra.values().length);
    }

    static void integers() {
        BigInteger f = BigInteger.ONE;
        for (int i = 2; i <= 300; i++) f = f.multiply(BigInteger.valueOf(i));
        BigInteger m = BigInteger.TWO.pow(521).subtract(BigInteger.ONE);
        BigInteger x = new BigInteger("123456789012345678901234567890123456789");
        System.out.println("factorial " + f.bitLength() + " " + f.mod(m).toString(36) + " " + f.getLowestSetBit());
        System.out.println("modpow " + x.modPow(f, m).toString(16).length() + " " + x.modInverse(m).mod(BigInteger.TEN.pow(20))
                           + " " + x.gcd(f) + " " + m.isProbablePrime(50) + " " + f.add(BigInteger.ONE).isProbablePrime(20));
        BigInteger[] qr = f.divideAndRemainder(x.negate());
        System.out.println("divide " + qr[0].signum() + " " + qr[1] + " " + f.sqrt().bitLength() + " " + x.shiftLeft(70).shiftRight(3)
                           + " " + x.not().and(m).bitCount() + " " + x.xor(m).testBit(100) + " " + x.negate().toByteArray().length);
        BigInteger big = BigInteger.ONE.shiftLeft(100_000).subtract(BigInteger.valueOf(12345));
        BigInteger product = big.multiply(big.add(BigInteger.TEN));
        System.out.println("large " + product.bitLength() + " " + product.mod(BigInteger.valueOf(1_000_000_007)) + " "
                           + product.divide(big).subtract(big) + " " + big.toString().length() + " " + big.toString().substring(0, 20));
    }

    static void decimals() {
        BigDecimal sum = BigDecimal.ZERO;
        for (int i = 1; i <= 500; i++) {
            sum = sum.add(BigDecimal.ONE.divide(BigDecimal.valueOf(i), MathContext.DECIMAL128));
        }
        System.out.println("harmonic " + sum + " " + sum.setScale(5, RoundingMode.HALF_EVEN) + " " + sum.precision());
        BigDecimal two = new BigDecimal("2");
        System.out.println("sqrt " + two.sqrt(new MathContext(60)) + " " + two.pow(-3, MathContext.DECIMAL64) + " "
                           + new BigDecimal("1E+3").toPlainString() + " " + new BigDecimal("0.000120").stripTrailingZeros()
                           + " " + new BigDecimal("-12345.6789").toEngineeringString());
        for (RoundingMode mode : RoundingMode.values()) {
            StringBuilder sb = new StringBuilder(mode.toString());
            for (String v : new String[] {"5.5", "2.5", "1.6", "1.1", "-1.0", "-1.1", "-1.6", "-2.5", "-5.5"}) {
                try {
                    sb.append(' ').append(new BigDecimal(v).setScale(0, mode));
                } catch (ArithmeticException e) {
                    sb.append(" !");
                }
            }
            System.out.println("round " + sb);
        }
        try {
            BigDecimal.ONE.divide(BigDecimal.valueOf(3));
        } catch (ArithmeticException e) {
            System.out.println("nonterminating " + e.getMessage());
        }
        BigDecimal money = new BigDecimal("1234567.891");
        System.out.println("money " + money.multiply(new BigDecimal("0.0725")).setScale(2, RoundingMode.HALF_UP) + " "
                           + money.remainder(new BigDecimal("7.3")) + " " + money.movePointLeft(4) + " " + money.compareTo(money.negate())
                           + " " + money.toBigInteger() + " " + money.doubleValue() + " " + new BigDecimal(0.1).precision());
    }
}
