#!/usr/bin/env python3
"""Writes the PK sample data of this folder from its book (book.json).

The book holds what was invented: the stocks and groups, each A share's closing prices over
the last 240 trade days, the amounts and ratios of its finance reports, the columns of its
custom report, the recommendation lists and the ticks' prices. Everything that follows from
those is worked out here, so the files agree with each other:
  - a stock's quote is its last two closes; its basic value A is the EPS of 2024年报, B and
    the PE's profit are the last twelve months (2025三季报 + 2024年报 - 2024三季报); PE is
    latest / (that profit / total shares), PB latest / (2025三季报's equity / total shares);
  - the trends are the last 20, 60 and 240 closes with PE and PB on the same basis and the
    change in per cent from each interval's first day;
  - per-share figures and ratios of the finance report come from its amounts;
  - the custom report's A shares are the circulating shares, its average shares per holder
    those over the holders;
  - each A share's market-value list names the six others whose shares x latest is nearest
    to its own by ratio, smallest first;
  - a tick's PE and PB follow its price, its previous close is the stock's, and the last
    round returns to the stock file's prices.
Where the book names a value itself, that value stands.

  python3 make-sample-data.py           writes the files in this folder
  python3 make-sample-data.py --check   only compares them with what it would write
  python3 make-sample-data.py --out DIR writes into DIR instead
"""

import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

PERIOD_DATES = {"年报": "12-31", "三季报": "09-30", "中报": "06-30", "一季报": "03-31"}
INTERVALS = [("01", 20), ("02", 60), ("03", 240)]
CUSTOM_COLUMNS = [
    "FIN_BALANCE_PK", "LOAN_BALANCE_PK", "PLEDGE_RATIO", "GOODWILL_SCALE", "ALLCORP_RATIO", "AVG_FREE_SHARES_PK",
    "TOP1_HOLDER_RATIO_PK", "TOP10_HOLDER_RATIO_PK", "PEG_PK", "ISSUE_PRICE", "GOODWILL_NETASSETS_RATIO",
    "NETCASH_OPERATE_TTM", "DIVIDEND_NEW", "TOP10_HOLDER_RATIO", "BILLBOARD_TIMES_3M_PK", "HOLDER_NEWEST",
    "BOARD_COUNT_PK", "MONTHS_NOTICE_PK", "DAYS_NEWS_PK", "POPULARITY_RANK", "A_STOCK_PK", "B_STOCK_PK",
    "H_STOCK_PK", "FREE_SHARE_RK", "TOTAL_PATENT_NUM", "INVENT_NUM", "UTILITY_NUM", "DESIGN_NUM", "ORG_FORM_PK",
    "INDUSTRY_CFT_PK", "LISTING_DATE"]
FINANCE_COLUMNS = [
    "EPSJB", "BPS", "TOTALOPERATEREVE", "PARENTNETPROFIT", "KCFJCXSYJLR", "PARENTNETPROFITTZ", "KCFJCXSYJLRTZ",
    "ROEJQ", "ZZCJLL", "XSJLL", "XSMLL", "LD", "SD", "XJLLB", "ZCFZL", "QYCS", "CQBL", "ZZCZZTS", "CHZZTS",
    "YSZKZZTS", "TOAZZL", "CHZZL", "YSZKZZL", "TOTAL_EQUITY_PK", "TOTAL_ASSETS_PK", "OPERATE_INCOME_PK",
    "OPERATE_PROFIT_PK", "NETCASH_OPERATE_PK", "NETCASH_INVEST_PK", "NETCASH_FINANCE_PK", "SALE_ER_PK",
    "RE_RATIO_PK", "OI_YOYRATIO_PK", "TA_YOYRATIO_PK", "EQUITY_YOYRATIO_PK", "ROIC", "EPSXS", "EPSKCJB", "MGZBGJ",
    "MGWFPLR", "MGJYXJJE", "PRATIO", "RDEXPEND", "RCAPITAL_RATIO", "RCOST_RATIO", "TOTALOPER_RATIO", "CA_TA",
    "CL_TL", "INTSTCOVRATE", "YSZKYYSR", "XSJXLYYSR", "JYXJLYYSR", "RDPERSONNEL"]


def r4(value):
    return round(value, 4)


# The finance report's figures that follow from the row's amounts and the total shares S.
FINANCE_RULES = {
    "EPSJB": lambda r, s: r4(r["PARENTNETPROFIT"] / s),
    "EPSKCJB": lambda r, s: r4(r["KCFJCXSYJLR"] / s),
    "EPSXS": lambda r, s: r4(r["PARENTNETPROFIT"] / s / 1.002),
    "BPS": lambda r, s: r4(r["TOTAL_EQUITY_PK"] / s),
    "MGJYXJJE": lambda r, s: r4(r["NETCASH_OPERATE_PK"] / s),
    "XSJLL": lambda r, s: r4(r["PARENTNETPROFIT"] / r["TOTALOPERATEREVE"] * 100),
    "ZZCJLL": lambda r, s: r4(r["PARENTNETPROFIT"] / r["TOTAL_ASSETS_PK"] * 100),
    "ZCFZL": lambda r, s: r4((r["TOTAL_ASSETS_PK"] - r["TOTAL_EQUITY_PK"]) / r["TOTAL_ASSETS_PK"] * 100),
    "QYCS": lambda r, s: r4(r["TOTAL_ASSETS_PK"] / r["TOTAL_EQUITY_PK"]),
    "CQBL": lambda r, s: r4((r["TOTAL_ASSETS_PK"] - r["TOTAL_EQUITY_PK"]) / r["TOTAL_EQUITY_PK"]),
    "TOAZZL": lambda r, s: r4(r["TOTALOPERATEREVE"] / r["TOTAL_ASSETS_PK"]),
    "JYXJLYYSR": lambda r, s: r4(r["NETCASH_OPERATE_PK"] / r["TOTALOPERATEREVE"]),
}


def secucode(stock):
    if stock["kind"] == "bj_a_share":
        return stock["code"] + ".BJ"
    return stock["code"] + (".SH" if stock["market"] == 1 else ".SZ")


def is_a_share(stock):
    return stock["kind"] in ("a_share", "bj_a_share")


def derive(given, rules, order, *args):
    """`given` with every field of `order` it lacks worked out by its rule (None: no rule)."""
    out = dict(given)
    for field, rule in rules.items():
        if field not in out:
            out[field] = rule(out, *args)
    return {field: out[field] for field in order}


class Sample:
    def __init__(self, book):
        self.book = book
        self.stocks = []       # the stock file's entries, in order
        self.finance = {}      # (secucode, period) -> row
        self.a_shares = {}     # secucode -> stock entry

    def ttm(self, code, column):
        f = self.finance
        return f[(code, "2025三季报")][column] + f[(code, "2024年报")][column] - f[(code, "2024三季报")][column]

    def profit_per_share(self, code):
        return self.ttm(code, "PARENTNETPROFIT") / self.a_shares[code]["basic"]["total_shares"]

    def book_value_per_share(self, code):
        return self.finance[(code, "2025三季报")]["TOTAL_EQUITY_PK"] / self.a_shares[code]["basic"]["total_shares"]

    def pe(self, code, price):
        return r4(price / self.profit_per_share(code))

    def pb(self, code, price):
        return r4(price / self.book_value_per_share(code))

    # The finance report, row by row in the book's order.
    def finance_rows(self):
        rows = []
        for entry in self.book["finance"]:
            stock = self.a_shares[entry["SECUCODE"]]
            period = entry["REPORT_DATE_NAME"]
            head = {
                "SECUCODE": entry["SECUCODE"],
                "SECURITY_CODE": stock["code"],
                "SECURITY_NAME_ABBR": stock["name"],
                "REPORT_DATE": "%s-%s 00:00:00" % (period[:4], PERIOD_DATES[period[4:]]),
                "REPORT_DATE_NAME": period,
            }
            head.update({k: v for k, v in entry.items() if k in head})
            values = dict(entry)
            shares = stock["basic"]["total_shares"]
            for column in FINANCE_COLUMNS:
                if column not in values:
                    values[column] = FINANCE_RULES[column](values, shares)
            row = dict(head)
            row.update({column: values[column] for column in FINANCE_COLUMNS})
            rows.append(row)
            self.finance[(row["SECUCODE"], period)] = row
        return rows

    # The stock file: the book's entries, each A share's quote, basic values, PE and PB worked out.
    def stock_file(self):
        for given in self.book["stocks"]:
            if not is_a_share(given):
                self.stocks.append(given)
                continue
            code = secucode(given)
            closes = self.book["closes"][code]
            stock = {"code": given["code"], "market": given["market"], "name": given["name"], "kind": given["kind"]}
            stock["quote"] = given.get("quote", {"latest": closes[-1], "prev_close": closes[-2]})
            stock["basic"] = dict(given["basic"])
            stock["board"] = given["board"]
            self.a_shares[code] = stock
            self.stocks.append(stock)
            stock["_given"] = given
        self.finance_rows_cache = self.finance_rows()
        for stock in self.stocks:
            given = stock.pop("_given", None)
            if given is None:
                continue
            code = secucode(stock)
            basic = stock["basic"]
            latest = stock["quote"]["latest"]
            ordered = {}
            for field in ("total_shares", "circulating_shares", "eps", "revenue", "net_profit_deducted"):
                if field in basic:
                    ordered[field] = basic[field]
                elif field == "eps":
                    ordered[field] = self.finance[(code, "2024年报")]["EPSJB"]
                elif field == "revenue":
                    ordered[field] = self.ttm(code, "TOTALOPERATEREVE")
            stock["basic"] = ordered
            stock["pe"] = given["pe"] if "pe" in given else self.pe(code, latest)
            stock["pb"] = given["pb"] if "pb" in given else self.pb(code, latest)
        return {"stocks": self.stocks, "groups": self.book["groups"]}

    def trends(self):
        days = self.book["trade_days"]
        rows = []
        for stock in self.stocks:
            if not is_a_share(stock):
                continue
            code = secucode(stock)
            closes = self.book["closes"][code]
            for interval, count in INTERVALS:
                first = closes[-count]
                series = []
                for day, close in zip(days[-count:], closes[-count:]):
                    series.append({
                        "TRADE_DATE": day + " 00:00:00",
                        "CLOSE_PRICE": close,
                        "PE_TTM": None if stock["pe"] is None else self.pe(code, close),
                        "PB_MRQ": self.pb(code, close),
                        "REGION_CHANGE": "%.2f" % ((close / first - 1) * 100),
                    })
                rows.append({"SECUCODE": code, "INTERVAL_TYPE": interval, "GROUPLIST": series})
        return rows

    def custom_rows(self):
        rows = []
        for entry in self.book["custom"]:
            stock = self.a_shares[entry["SECUCODE"]]
            values = dict(entry)
            values.setdefault("A_STOCK_PK", stock["basic"]["circulating_shares"])
            if "AVG_FREE_SHARES_PK" not in values:
                values["AVG_FREE_SHARES_PK"] = r4(values["A_STOCK_PK"] / values["HOLDER_NEWEST"])
            row = {"SECUCODE": entry["SECUCODE"], "SECURITY_CODE": stock["code"], "SECURITY_NAME_ABBR": stock["name"]}
            row.update({column: values[column] for column in CUSTOM_COLUMNS})
            rows.append(row)
        return rows

    # For each A share the six others nearest in market value (by ratio), smallest first.
    def market_value_rows(self):
        value = {code: round(s["basic"]["total_shares"] * s["quote"]["latest"]) for code, s in self.a_shares.items()}
        rows = []
        for code in self.a_shares:
            others = sorted((c for c in self.a_shares if c != code),
                            key=lambda c: abs(math.log(value[c] / value[code])))[:6]
            for other in sorted(others, key=lambda c: value[c]):
                rows.append({"SECUCODE": code, "COLSE_SECUCODE_PK": other, "COLSE_TOTAL_MARKET_CAP_PK": value[other]})
        return rows

    def ticks(self):
        by_key = {(s["code"], s["market"]): s for s in self.stocks}
        lines = []
        for given in self.book["ticks"]:
            stock = by_key[(given["code"], given["market"])]
            code = secucode(stock) if is_a_share(stock) else None
            tick = {"code": given["code"], "market": given["market"]}
            tick["latest"] = given.get("latest", stock["quote"]["latest"])
            tick["prev_close"] = given.get("prev_close", stock["quote"]["prev_close"])
            if "pe" in given:
                tick["pe"] = given["pe"]
            else:
                tick["pe"] = None if stock["pe"] is None else self.pe(code, tick["latest"])
            tick["pb"] = given["pb"] if "pb" in given else self.pb(code, tick["latest"])
            tick["after_ms"] = given.get("after_ms", 250)
            lines.append(tick)
        return lines

    def files(self):
        stock_file = self.stock_file()
        finance = self.finance_rows_cache
        trends = self.trends()
        reports = {
            "RPT_CUSTOM_PC_STOCKPK": (False, self.custom_rows()),
            "RPT_F10_FINANCE_MAINFINADATA": (False, finance),
            "RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE": (True, trends),
            "RPT_STOCK_TOTAL_MARKETCAP_PK": (False, self.market_value_rows()),
            "PRT_STOCK_INDUSTRYDC_PK": (False, self.book["industry"]),
            "PRT_STOCK_HOT_PK": (False, self.book["hot"]),
            "PRT_STOCK_PKSECUODE_PK": (False, self.book["pairs"]),
        }
        out = {"config/datahub/stocks.json": json.dumps(stock_file, ensure_ascii=False, indent=1) + "\n"}
        for name, (whole, rows) in reports.items():
            out["datacentre/%s.json" % name] = (
                '{"whole_rows": %s, "rows": [\n' % ("true" if whole else "false") +
                ",\n".join(json.dumps(row, ensure_ascii=False, separators=(",", ":")) for row in rows) + "\n]}\n")
        out["quotes/ticks.jsonl"] = "".join(
            json.dumps(tick, ensure_ascii=False, separators=(",", ":")) + "\n" for tick in self.ticks())
        return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the files in this folder")
    parser.add_argument("--out", default=HERE, help="the folder to write into (default: this one)")
    args = parser.parse_args()
    with open(os.path.join(HERE, "book.json"), encoding="utf-8") as f:
        files = Sample(json.load(f)).files()
    if args.check:
        differ = []
        for path, text in files.items():
            try:
                with open(os.path.join(HERE, path), encoding="utf-8", newline="") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                differ.append(path)
        for path in differ:
            print("differs: " + path)
        print("%d of %d files as the book makes them" % (len(files) - len(differ), len(files)))
        return 1 if differ else 0
    for path, text in files.items():
        target = os.path.join(args.out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8", newline="") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
