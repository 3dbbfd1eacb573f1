import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import type { MemberSummary } from '@/features/training/classes/owner/memberNames';
import { productsLinkedTo, type ProductRules } from '@/features/training/classes/owner/productLinks';
import { assistantNames, nameOf, ruleTimeRange } from '@/features/training/classes/owner/ruleDisplay';
import { isRuleActive } from '@/features/training/classes/owner/ruleOrder';
import { formatRecurrencePattern } from '@/features/training/classes/recurrence/recurrenceTexts';
import type { RecurrenceRule } from '@/features/training/classes/recurrence/types';

const DIFFICULTY_KEYS: Record<string, string> = {
  all_levels: 'common:difficulty.all_levels',
  beginner: 'common:difficulty.beginner',
  intermediate: 'common:difficulty.intermediate',
  advanced: 'common:difficulty.advanced',
};

interface RuleCardProps {
  rule: RecurrenceRule;
  zone: string;
  members: ReadonlyMap<number, MemberSummary>;
  products: readonly ProductRules[];
  onDelete: (rule: RecurrenceRule) => void;
}

/** One rule: its rhythm, time, teachers and requirements; it opens the rule's classes. */
export function RuleCard({ rule, zone, members, products, onDelete }: RuleCardProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const id = rule.id ?? 0;
  const assistants = assistantNames(rule, members);
  const professor = nameOf(rule.professor);
  const sport = nameOf(rule.sport);
  const difficulty = typeof rule.difficulty === 'string' ? DIFFICULTY_KEYS[rule.difficulty] : undefined;
  const active = isRuleActive(rule, new Date(), zone);
  return (
    <article className="oc-card oc-rule-card" data-testid={`rule-card-${id}`}>
      <button type="button" className="oc-card__open" onClick={() => navigate(`/owner/recurrence/${id}/occurrences`)}>
        <span className="oc-rule-card__title">
          <strong>{rule.title}</strong>
          {!active && <span className="oc-pill oc-pill--muted">{t('owner:recurrenceRuleCard.finished')}</span>}
        </span>
        {sport && <span className="tr-muted">{sport}</span>}
        <span className="oc-line">
          <Icon name="repeat-outline" size={16} />
          {formatRecurrencePattern(rule)}
        </span>
        <span className="oc-line">
          <Icon name="time-outline" size={16} />
          {ruleTimeRange(rule, zone)}
        </span>
        {difficulty && (
          <span className="oc-line">
            <Icon name="bar-chart-outline" size={16} />
            {t(difficulty)}
          </span>
        )}
        {rule.need_subscription === true && (
          <span className="oc-line">
            <Icon name="card-outline" size={16} />
            {t('owner:recurrenceRuleCard.subscriptionWithProducts', { count: productsLinkedTo(products, id).length })}
          </span>
        )}
        {professor && (
          <span className="oc-line">
            <Icon name="person-outline" size={16} />
            {professor}
          </span>
        )}
        {assistants.length > 0 && (
          <span className="oc-line">
            <Icon name="people-outline" size={16} />
            {t('owner:recurrenceRuleCard.assistant', { count: assistants.length })} {assistants.join(', ')}
          </span>
        )}
      </button>
      <div className="oc-card__actions">
        <IconButton
          icon="create-outline"
          label={t('owner:recurrenceRuleCard.edit')}
          onClick={() => navigate(`/class-form?ruleId=${id}&isEdit=true`)}
          data-testid={`rule-edit-${id}`}
        />
        <IconButton icon="trash-outline" label={t('owner:recurrenceRuleCard.delete')} onClick={() => onDelete(rule)} data-testid={`rule-delete-${id}`} />
      </div>
    </article>
  );
}
