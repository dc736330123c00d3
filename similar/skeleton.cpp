// What every solution of the exercise shares: the table's loop over x, the
// loop over the terms, the stop at the precision, the printing of X, SN, SE
// and Y, written the straightforward way in the common styles (float or
// double, printf or cout, a term from pow or from the one before). Their
// fingerprints count for nothing when two programs are compared.
#include <string_view>
#include <vector>

std::vector<std::string_view> referenceSolutions() {
  return {
      R"(#include <stdio.h>
#include <math.h>
int main() {
  float a = 0.1, b = 1, h, x, sn, se, t, y, e = 0.0001;
  int i, n, N = 10;
  h = (b - a) / 10;
  for (x = a; x <= b + h / 2; x += h) {
    sn = 0;
    for (n = 0; n < N; n++) {
      t = pow(x, n) / n;
      sn += t;
    }
    se = 0;
    n = 0;
    do {
      t = pow(-1, n) * pow(x, 2 * n + 1) / (2 * n + 1);
      se += t;
      n++;
    } while (fabs(t) >= e);
    y = exp(x);
    printf("X=%f SN=%f SE=%f Y=%f\n", x, sn, se, y);
  }
  return 0;
})",
      R"(#include <iostream>
#include <cmath>
#include <iomanip>
using namespace std;
int main() {
  double a, b, e, x, h, sn, se, y, t;
  int n, k;
  cin >> a >> b >> k >> e;
  h = (b - a) / 10;
  x = a;
  for (int i = 0; i <= 10; i++) {
    x = a + i * h;
    sn = 0;
    se = 0;
    t = 1;
    for (n = 1; n <= k; n++) {
      sn = sn + t;
      t = t * x / n;
    }
    t = 1;
    n = 1;
    while (fabs(t) > e) {
      se = se + t;
      t = -t * x * x / ((2 * n) * (2 * n + 1));
      n++;
    }
    y = cos(x);
    cout << setw(10) << x << setw(15) << sn << setw(15) << se << setw(15) << y << endl;
  }
  return 0;
})",
      R"(#include <cstdio>
#include <cmath>
int main() {
  const double a = 0.1, b = 0.8, eps = 0.0001;
  const int n = 20;
  double step = (b - a) / 10;
  for (double x = a; x < b + step / 2; x += step) {
    double sn = 0, se = 0, term;
    for (int k = 1; k <= n; k++) sn += pow(x, k) * cos(k * M_PI / 4) / k;
    int k = 1;
    term = x;
    while (fabs(term) >= eps) {
      se += term;
      k++;
      term = pow(x, k) * cos(k * M_PI / 4) / k;
    }
    double y = log(1 + x);
    printf("%8.4f %12.6f %12.6f %12.6f\n", x, sn, se, y);
  }
  return 0;
})",
      R"(#include <iostream>
#include <math.h>
using namespace std;
float term(float x, int n) { return pow(x, 2 * n) / (2 * n + 1); }
int main() {
  float a = 0.1f, b = 1.0f, eps = 0.0001f;
  int N = 15;
  float h = (b - a) / 10;
  cout << "X SN SE Y" << endl;
  for (int i = 0; i < 11; ++i) {
    float x = a + h * i, sn = 0, se = 0;
    for (int n = 0; n < N; ++n) sn += term(x, n);
    for (int n = 0;; ++n) {
      float t = term(x, n);
      se += t;
      if (fabs(t) < eps) break;
    }
    float y = (1 + x * x) / 2 * atan(x) - x / 2;
    cout << x << " " << sn << " " << se << " " << y << endl;
  }
})",
  };
}
