#!/usr/bin/env python3
"""A Maven project built through vrjavac, as docs/build-integration.md sets
it up: the compiler plugin forks vrjavac for the main sources only, the
tests run uninstrumented against the instrumented classes, the counter
classes ship in the jar, and the report's counts are the ones derived by
hand from the tests.

Maven runs offline on the plugins of Debian's packages (maven,
libmaven-compiler-plugin-java, libmaven-resources-plugin-java,
libmaven-jar-plugin-java, libsurefire-java, junit4), as a Debian package
build does; exit status 77 (CTest's skip) when they are not installed.

    maven_e2e.py --bin build/bin [--keep]
"""

import os
import shutil
import subprocess
import sys
import zipfile

import e2e
from e2e import expect, launcher_env, run, write

SETTINGS = "/etc/maven/settings-debian.xml"
REPO = "/usr/share/maven-repo"
PLUGINS = {"maven-compiler-plugin": "3.10.1", "maven-resources-plugin": "3.3.0", "maven-jar-plugin": "3.3.0",
           "maven-surefire-plugin": "2.22.3"}

POM = """
    <project xmlns="http://maven.apache.org/POM/4.0.0">
      <modelVersion>4.0.0</modelVersion>
      <groupId>com.example</groupId>
      <artifactId>calc</artifactId>
      <version>1.0</version>
      <properties>
        <maven.compiler.release>17</maven.compiler.release>
        <project.build.sourceEncoding>UTF-8</project.build.sourceEncoding>
      </properties>
      <dependencies>
        <dependency>
          <groupId>junit</groupId><artifactId>junit</artifactId><version>4.13.2</version><scope>test</scope>
        </dependency>
      </dependencies>
      <build>
        <plugins>
          <plugin>
            <groupId>org.apache.maven.plugins</groupId>
            <artifactId>maven-compiler-plugin</artifactId>
            <version>3.10.1</version>
            <executions>
              <execution>
                <id>default-compile</id>
                <configuration>
                  <fork>true</fork>
                  <executable>VRJAVAC</executable>
                </configuration>
              </execution>
            </executions>
          </plugin>
          <plugin><groupId>org.apache.maven.plugins</groupId><artifactId>maven-resources-plugin</artifactId><version>3.3.0</version></plugin>
          <plugin><groupId>org.apache.maven.plugins</groupId><artifactId>maven-jar-plugin</artifactId><version>3.3.0</version></plugin>
          <plugin><groupId>org.apache.maven.plugins</groupId><artifactId>maven-surefire-plugin</artifactId><version>2.22.3</version></plugin>
        </plugins>
      </build>
    </project>
"""

PROJECT = {
    "src/main/java/com/example/Calc.java": """
        package com.example;

        public class Calc {
            public static int sign(int x) {
                if (x > 0)
                    return 1;
                if (x < 0)
                    return -1;
                return 0;
            }

            public static void main(String[] args) {
                System.out.println(sign(Integer.parseInt(args[0])));
            }
        }
    """,
    "src/test/java/com/example/CalcTest.java": """
        package com.example;

        import static org.junit.Assert.assertEquals;

        import org.junit.Test;

        public class CalcTest {
            @Test
            public void positive() {
                assertEquals(1, Calc.sign(5));
            }

            @Test
            public void zero() {
                if (Calc.sign(0) != 0)
                    throw new AssertionError("zero");
            }
        }
    """,
}


def available():
    if not shutil.which("mvn") or not os.path.exists(SETTINGS):
        return False
    plugins = os.path.join(REPO, "org", "apache", "maven", "plugins")
    return all(os.path.isdir(os.path.join(plugins, name, version)) for name, version in PLUGINS.items()) and \
        os.path.isdir(os.path.join(REPO, "junit", "junit", "4.13.2"))


def check_maven(work):
    files = dict(PROJECT, **{"pom.xml": POM.replace("VRJAVAC", os.path.join(e2e.BIN, "vrjavac"))})
    write(work, files)
    env = launcher_env(work)
    run(["mvn", "-B", "-q", "-s", SETTINGS, "package"], work, env)
    # Only the main source is instrumented; the test class calls the
    # instrumented one and is none itself.
    expect(e2e.copies(env) == {"Calc.java"}, "copies: %s" % sorted(e2e.copies(env)))
    with open(os.path.join(work, "target", "test-classes", "com", "example", "CalcTest.class"), "rb") as f:
        expect(b"Vrn_" not in f.read(), "CalcTest.class refers to a counter class")
    # The two tests: sign(5) takes the first if's true outcome, sign(0)
    # both ifs' false outcomes; main never runs.
    e2e.check_counts(env, work, {"Calc.java": {"fn": {"Calc::sign": 2, "Calc::main": 0},
                                               "br": {5: [1, 1], 7: [0, 1]}}})
    # The counter classes ship in the jar: the packaged program counts on.
    jar = os.path.join(work, "target", "calc-1.0.jar")
    with zipfile.ZipFile(jar) as z:
        names = z.namelist()
    expect(any(n.startswith("com/example/Vrn_Calc_java_") for n in names), "no counter class in the jar: %s" % names)
    got = run(["java", "-cp", jar, "com.example.Calc", "-3"], work, env).stdout
    expect(got == "-1\n", "Calc -3 prints " + repr(got))
    e2e.check_counts(env, work, {"Calc.java": {"fn": {"Calc::sign": 3, "Calc::main": 1},
                                               "br": {5: [1, 2], 7: [1, 1]}}})


CHECKS = {"maven": check_maven}


def main():
    if not available():
        print("skipped: Maven with Debian's compiler, resources, jar and surefire plugins and junit4 is not installed")
        return 77
    return e2e.run_checks(CHECKS, "vrjavac-maven-")


if __name__ == "__main__":
    sys.exit(main())
