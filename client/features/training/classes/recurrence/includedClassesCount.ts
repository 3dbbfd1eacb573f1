// How many classes a week a product includes, from the rules it lists.

interface IncludedRule {
  by_day?: unknown;
}

/** Each rule adds its number of weekdays; a rule without readable days counts 1. */
export function calculateIncludedClassesCount(product: { recurrence_rules?: readonly IncludedRule[] | null } | null | undefined): number {
  const rules = product?.recurrence_rules;
  if (!Array.isArray(rules)) return 0;
  return rules.reduce<number>((total, rule) => {
    let days: unknown = rule?.by_day;
    if (typeof days === 'string') {
      try {
        days = JSON.parse(days);
      } catch {
        days = undefined;
      }
    }
    return total + (Array.isArray(days) && days.length > 0 ? days.length : 1);
  }, 0);
}
